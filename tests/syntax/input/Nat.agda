-- SPDX-License-Identifier: MIT
{-# OPTIONS --safe --without-K #-}
module Nat where

{- Natural numbers from scratch, with a few proofs.
   {- Comments nest. -}
   TODO: move the equality into its own module. -}

open import Agda.Primitive using (Level; lzero; lsuc)

data ℕ : Set where
  zero : ℕ
  suc  : ℕ → ℕ

{-# BUILTIN NATURAL ℕ #-}

infixl 6 _+_
infixl 7 _*_
infix  4 _≡_

_+_ : ℕ → ℕ → ℕ
zero  + n = n
suc m + n = suc (m + n)

_*_ : ℕ → ℕ → ℕ
zero  * n = zero
suc m * n = n + m * n

data _≡_ {ℓ : Level} {A : Set ℓ} (x : A) : A → Set ℓ where
  refl : x ≡ x

cong : ∀ {A B : Set} (f : A → B) {x y : A} → x ≡ y → f x ≡ f y
cong f refl = refl

+-identityʳ : ∀ (n : ℕ) → n + zero ≡ n
+-identityʳ zero    = refl
+-identityʳ (suc n) = cong suc (+-identityʳ n)

+-suc : ∀ (m n : ℕ) → m + suc n ≡ suc (m + n)
+-suc zero    n = refl
+-suc (suc m) n = cong suc (+-suc m n)

+-comm : ∀ (m n : ℕ) → m + n ≡ n + m
+-comm m zero    = +-identityʳ m
+-comm m (suc n) = {! use +-suc and the induction hypothesis !}

*-zero : ∀ (n : ℕ) → n * zero ≡ zero
*-zero n = ?

record Pair (A B : Set) : Set where
  constructor _,_
  field
    fst : A
    snd : B

open Pair public

swap : ∀ {A B : Set} → Pair A B → Pair B A
swap p = snd p , fst p

postulate
  Float : Set
  String : Set

{-# BUILTIN FLOAT Float #-}
{-# BUILTIN STRING String #-}

half : Float
half = 0.5

big : ℕ
big = 1000

mask : ℕ
mask = 0xFF

greeting : String
greeting = "Hello, \"world\"\n"

letter : Char
letter = 'a'
  where
    postulate Char : Set

double : ℕ → ℕ
double = λ n → n + n

Type₁ : Set₁
Type₁ = Set

module Private where
  private
    helper : ℕ
    helper = let x = 3 in x * x
