\section{A banker's queue}

This module keeps a queue as two lists, the front in order and the back
reversed, and rebalances when the front runs empty. Code in Bird tracks
is compiled; the \texttt{spec} block below is only shown.

> {-# LANGUAGE BangPatterns #-}
> module Queue (Queue, empty, push, pop, toList) where
>
> import Data.List (foldl')
>
> -- | A queue with amortised constant-time operations.
> data Queue a = Queue ![a] ![a]
>   deriving (Show, Eq)

The empty queue has nothing on either side.

> empty :: Queue a
> empty = Queue [] []

Pushing conses onto the back list.

> push :: a -> Queue a -> Queue a
> push x (Queue f b) = check (Queue f (x : b))

\subsection{Popping}

Popping takes from the front; when the front is empty the back is
reversed into it. Written in the other literate style:

\begin{code}
pop :: Queue a -> Maybe (a, Queue a)
pop (Queue [] _)      = Nothing
pop (Queue (x:f) b)   = Just (x, check (Queue f b))

-- TODO: prove the amortised bound in the text
check :: Queue a -> Queue a
check (Queue [] b) = Queue (reverse b) []
check q            = q

toList :: Queue a -> [a]
toList q = case pop q of
  Nothing      -> []
  Just (x, q') -> x : toList q'
\end{code}

A law the implementation should satisfy, not compiled:

\begin{spec}
toList (push x q) == toList q ++ [x]
\end{spec}

Finally a helper that builds a queue from a list, using `foldl'`
so that the accumulator stays evaluated:

> fromList :: [a] -> Queue a
> fromList = foldl' (flip push) empty
>
> size :: Queue a -> Int
> size (Queue f b) = length f + length b
>
> sample :: Queue Char
> sample = fromList "abc"
>
> total :: Int
> total = sum [1, 2, 3] * 0x10 + 7

# Closing remarks

The same file builds with GHC directly, since the compiler strips the
prose before it compiles the code.
