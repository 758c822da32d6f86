-- SPDX-License-Identifier: MIT
module Data.MyVect

import Data.Fin
import Data.Nat

%default total
%name MyVect xs, ys

{- Length-indexed vectors, written out to show the dependent types.
   {- Comments nest. -}
   TODO: add a Foldable implementation. -}

||| A list that knows its length.
||| @ n the number of elements
||| @ a the element type
public export
data MyVect : (n : Nat) -> (a : Type) -> Type where
  Nil  : MyVect Z a
  (::) : a -> MyVect n a -> MyVect (S n) a

infixr 7 ::

||| Appending adds the lengths.
export
append : MyVect n a -> MyVect m a -> MyVect (n + m) a
append [] ys = ys
append (x :: xs) ys = x :: append xs ys

export
index : Fin n -> MyVect n a -> a
index FZ (x :: _) = x
index (FS k) (_ :: xs) = index k xs

zipWith : (a -> b -> c) -> MyVect n a -> MyVect n b -> MyVect n c
zipWith f [] [] = []
zipWith f (x :: xs) (y :: ys) = f x y :: zipWith f xs ys

record Point where
  constructor MkPoint
  x : Double
  y : Double

interface Shape s where
  area : s -> Double

implementation Shape Point where
  area _ = 0.0

plusZero : (n : Nat) -> n + 0 = n
plusZero Z = Refl
plusZero (S k) = rewrite plusZero k in Refl

partial
loop : Int -> Int
loop n = if n > 100 then n else loop (n * 2)

classify : Int -> String
classify n = case compare n 0 of
  LT => "negative"
  EQ => "zero"
  GT => "positive"

todo : Nat -> Nat
todo n = ?fill_me_in

numbers : List Integer
numbers = [42, 0xFF, 0o17, 0b1010, 1_000_000]

ratio : Double
ratio = 6.02e23 * 0.5

tab : Char
tab = '\t'

greeting : String
greeting = "Hello, \"world\"\n"

raw : String
raw = #"C:\no\escapes "here""#

banner : String
banner = """
  Welcome to the vector module.
  """

main : IO ()
main = do
  let v = the (MyVect 3 Int) [1, 2, 3]
  printLn (index 1 (append v v))
  putStrLn (classify (loop 3))
  printLn (map (+ 1) numbers, not True, Nothing {a = Int})
