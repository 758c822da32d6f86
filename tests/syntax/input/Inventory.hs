-- SPDX-License-Identifier: MIT
-- vim: set ts=4 sw=4 et:
{-# LANGUAGE DataKinds, KindSignatures #-}
{-# LANGUAGE BinaryLiterals, NumericUnderscores #-}
{-# OPTIONS_GHC -Wall #-}

{- |
Module      : Inventory
Description : Stock keeping for a small warehouse.

Quantities are kept per 'Sku'; see @restock@ for the reorder rule.
-}
module Inventory
    ( Item (..)
    , Stock
    , restock
    , report
    ) where

import qualified Data.Map.Strict as Map
import Data.List (sortOn, foldl')
import Data.Kind (Type)
import Prelude hiding (lookup)

#ifdef DEBUG
import Debug.Trace (trace)
#endif

{- A block comment {- with a nested one -} still open here.
   TODO: split the pricing code out. -}

-- | A stock keeping unit.
newtype Sku = Sku String
    deriving (Eq, Ord, Show)

-- | One line of stock.
data Item = Item
    { itemSku   :: Sku     -- ^ what it is
    , itemCount :: !Int    -- ^ how many are on the shelf
    , itemPrice :: Double
    } deriving (Show)

type Stock = Map.Map Sku Item

-- * Kinds

data Zone = Cold | Dry

data Shelf (z :: Zone) = Shelf [Item]

coldShelves :: [Shelf 'Cold]
coldShelves = []

type family Pair (a :: Type) :: [Type] where
    Pair a = '[a, a]

-- * Limits

reorderLevel, maxCount :: Int
reorderLevel = 10
maxCount = 1_000_000

flags :: [Int]
flags = [0xFF, 0o755, 0b1010_0101, 42]

taxRate :: Double
taxRate = 0.2e-1 + 1.5 + 3e2

-- | Adds the delivered amount, never going over 'maxCount'.
restock :: Int -> Item -> Item
restock n item
    | n <= 0    = item
    | otherwise = item { itemCount = min maxCount (itemCount item + n) }

needsReorder :: Item -> Bool
needsReorder Item { itemCount = c } = c < reorderLevel && not (c == 0)

value :: Stock -> Double
value = foldl' (\acc i -> acc + price i) 0 . Map.elems
  where
    price i = fromIntegral (itemCount i) * itemPrice i

-- FIXME: the separator should come from the locale.
separator :: Char
separator = ';'

escapes :: [Char]
escapes = ['\n', '\t', '\'', '\\', '\x41', '\65', '\o101', '\DEL', '\^A']

banner :: String
banner = "Stock report\t\"today\"\n\
         \second line of the banner"

report :: Stock -> [String]
report stock = case Map.toList stock of
    []      -> ["empty"]
    entries ->
        let rows = sortOn (itemCount . snd) entries
            line (Sku s, i) = s ++ [separator] ++ show (itemCount i)
        in map line rows ++ ["total: " ++ show (value stock)]

main :: IO ()
main = do
    let stock = Map.fromList [(Sku "bolt", Item (Sku "bolt") 3 0.25)]
        low = Map.filter needsReorder stock
    if Map.null low
        then putStrLn "nothing to order"
        else mapM_ putStrLn (report low)
    print (10 `div` 3, 10 `mod` 3, Just True, Nothing, compare 1 2 == LT)
    let x' = 5 --> 6
        y = x' |-- 1
    print (x', y, maybe False even (Just 4))
  where
    (-->) a b = a + b
    (|--) a b = a - b
    infixl 6 -->
