-- SPDX-License-Identifier: MIT
-- | A ledger of postings with a `Monoid` of balances.
module Data.Ledger
  ( Ledger
  , Posting(..)
  , post
  , balance
  , main
  ) where

import Prelude

import Data.Array (filter, foldl)
import Data.Maybe (Maybe(..), fromMaybe)
import Data.Map as Map
import Effect (Effect)
import Effect.Console (log) as Console

{- Amounts are kept in cents.
   {- Nested comments work. -}
   TODO: add currencies. -}

type Posting = { account :: String, amount :: Int, memo :: Maybe String }

newtype Ledger = Ledger (Array Posting)

derive instance eqLedger :: Eq Ledger

data Direction = Debit | Credit

instance showDirection :: Show Direction where
  show Debit = "debit"
  show Credit = "credit"

class Describe a where
  describe :: a -> String

instance describeLedger :: Describe Ledger where
  describe (Ledger ps) = "ledger with " <> show (length' ps) <> " postings"

length' :: forall a. Array a -> Int
length' = foldl (\n _ -> n + 1) 0

foreign import nowMillis :: Effect Number

infixl 6 post as +>

-- | Adds a posting to the ledger.
post :: Ledger -> Posting -> Ledger
post (Ledger ps) p = Ledger (ps <> [ p ])

balance :: String -> Ledger -> Int
balance account (Ledger ps) =
  foldl (\acc p -> acc + p.amount) 0 (filter (\p -> p.account == account) ps)

direction :: Int -> Direction
direction n
  | n < 0 = Debit
  | otherwise = Credit

classify :: Int -> String
classify n = case n of
  0 -> "empty"
  _ | n > 1000 -> "large"
    | otherwise -> if n < 0 then "debit" else "credit"

rate :: Number
rate = 0.19

big :: Number
big = 6.02e23

mask :: Int
mask = 0xFF

million :: Int
million = 1_000_000

tab :: Char
tab = '\t'

greeting :: String
greeting = "Hello,\n\"world\" \x1F600 \
  \continued"

raw :: String
raw = """C:\no\escapes "here" and there"""

main :: Effect Unit
main = do
  started <- nowMillis
  let ledger = Ledger [] +> { account: "cash", amount: 1000, memo: Just "opening" }
      cash = balance "cash" ledger
  Console.log (describe ledger)
  Console.log (show (direction cash) <> " " <> classify cash)
  when (cash > 0) do
    Console.log (fromMaybe "none" (Just "positive"))
  pure unit
