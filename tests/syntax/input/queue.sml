(* SPDX-License-Identifier: MIT *)
(* queue.sml: a purely functional queue with a signature and a functor.
   (* Comments nest. *)
   TODO: add an amortised size counter. *)

signature QUEUE =
sig
  type 'a queue
  exception Empty
  val empty : 'a queue
  val isEmpty : 'a queue -> bool
  val push : 'a * 'a queue -> 'a queue
  val pop : 'a queue -> 'a * 'a queue
end

structure Queue :> QUEUE =
struct
  type 'a queue = 'a list * 'a list
  exception Empty

  val empty = (nil, nil)

  fun isEmpty (nil, nil) = true
    | isEmpty _ = false

  fun push (x, (front, back)) = (front, x :: back)

  fun pop (nil, nil) = raise Empty
    | pop (x :: front, back) = (x, (front, back))
    | pop (nil, back) = pop (rev back, nil)
end

functor Report (Q : QUEUE) =
struct
  fun drain q =
    if Q.isEmpty q then []
    else
      let
        val (x, rest) = Q.pop q
      in
        x :: drain rest
      end
end

structure IntReport = Report (Queue)

datatype shape = Circle of real | Rect of real * real
withtype area = real

infix 6 +++
fun a +++ b = a + b

local
  val pi = 3.14159
in
  fun area (Circle r) = pi * r * r
    | area (Rect (w, h)) = w * h
end

val numbers = [42, ~7, 0x1F, ~0x10, 1 +++ 2]
val reals = [1.5, ~2.25, 6.02e23, 1E~3]
val words = [0w255, 0wxFF]
val chars = [#"a", #"\n", #"\"", #"\065"]
val text = "tab\tquote\" control\^G decimal\065 \
           \continued on the next line"

fun classify n =
  case Int.compare (n, 0) of
      LESS => "negative"
    | EQUAL => "zero"
    | GREATER => "positive"

fun safeHead xs = SOME (hd xs) handle List.Empty => NONE

fun countdown 0 = print "liftoff\n"
  | countdown n = (print (Int.toString n ^ "\n"); countdown (n - 1))

val total = foldl (op +) 0 [1, 2, 3]
val ok = true andalso not false orelse false
val r : int ref = ref 0
val () = while !r < 3 do r := !r + 1
val 'a id = fn (x : 'a) => x
val _ = print (String.concat ["total: ", Int.toString total, "\n"])
