-- SPDX-License-Identifier: MIT
--- Family relations as functional logic programs.
{-# OPTIONS_FRONTEND -Wno-incomplete-patterns #-}
module Family (Person(..), father, grandfather, ancestor, main) where

import Control.SetFunctions (set0, set1, values2list)
import qualified Data.List as L

{- Facts are functions; a person may have several children,
   so 'child' is nondeterministic. {- Nested. -}
   TODO: read the facts from a file. -}
data Person = Christine | Maria | Monica | Alice | Susan
            | Antony | Bill | John | Frank | Peter | Andrew
  deriving (Eq, Show)

father :: Person -> Person
father Christine = Antony
father Maria     = Antony
father Monica    = John
father Alice     = John

mother :: Person -> Person
mother Christine = Susan
mother Monica    = Maria

-- | A parent is the father or the mother: both answers are produced.
parent :: Person -> Person
parent p = father p ? mother p

grandfather :: Person -> Person
grandfather = father . parent

ancestor :: Person -> Person
ancestor p = parent p
ancestor p = ancestor (parent p)

-- Logic variables: which x is Monica's father?
fatherOfMonica :: Person
fatherOfMonica | father Monica =:= x = x
  where x free

-- Equational constraints combined with &>
checkPair :: Person -> Person -> Bool
checkPair a b = (father a =:= father b) &> True

-- Flexible case: the argument may be a free variable.
isParentOf :: Person -> Person -> Bool
isParentOf p c = fcase parent c of
  q | q == p -> True

lastElem :: [a] -> a
lastElem xs | _ ++ [e] =:= xs = e where e free

permute :: [a] -> [a]
permute []     = []
permute (x:xs) = insert (permute xs)
  where insert ys     = x : ys
        insert (y:ys) = y : insert ys

numbers :: [Int]
numbers = [42, 0x2A, 0o52, length "abc"]

ratio :: Float
ratio = 1.5e-3 + 0.25

newline :: Char
newline = '\n'

greeting :: String
greeting = "Hello, \"world\"\t\65"

sortDesc :: [Int] -> [Int]
sortDesc = reverse . L.sort

safeHead :: [a] -> Maybe a
safeHead []    = Nothing
safeHead (x:_) = Just x

foreignTime :: IO Int
foreignTime external

main :: IO ()
main = do
  let kids = values2list (set1 parent Christine)
  ks <- kids
  print ks
  if null ks then putStrLn "no parents" else print (ancestor Alice, not False, failed :: Int)
  case safeHead numbers of
    Just n  -> print (n `div` 2)
    Nothing -> return ()
