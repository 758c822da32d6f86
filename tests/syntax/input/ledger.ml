(* SPDX-License-Identifier: MIT *)
(* ledger.ml: a double-entry ledger with a small report printer.
   (* Comments nest, and "strings with *) inside" do not end them. *) *)

(** Amounts are kept in cents. See {!Account.balance} and [post].
    @author Velloram contributors
    @since 1.2 *)

open Printf

type cents = int
type direction = Debit | Credit
type 'a tagged = { tag : string; value : 'a; mutable seen : bool }

exception Unbalanced of string * cents

module type LEDGER = sig
  type t
  val empty : t
  val post : t -> account:string -> ?memo:string -> cents -> t
  val balance : t -> string -> cents
end

module Account : LEDGER = struct
  module M = Map.Make (String)

  type t = (cents * string option) list M.t

  let empty = M.empty

  let post t ~account ?memo amount =
    let entries = try M.find account t with Not_found -> [] in
    M.add account ((amount, memo) :: entries) t

  let balance t account =
    match M.find_opt account t with
    | None -> 0
    | Some entries -> List.fold_left (fun acc (n, _) -> acc + n) 0 entries
end

let rate = 0.19
let big = 1_000_000
let mask = 0xFF_FF land 0o777 lor 0b1010
let precise = 6.02e23
let small = 1.5e-3
let wide = 42L and native = 7n and narrow = 3l

let newline = '\n'
let quote = '\''
let letter = 'x'
let escaped = '\065'

let greeting = "Hello,\tworld\n\"quoted\" \x41 \u{1F600}"
let raw = {|C:\path\with "quotes" and no \escapes|}
let tagged_raw = {sql|SELECT * FROM entries WHERE memo = 'x'|sql}

(* TODO: thread the log channel through instead of printing *)
let report ledger accounts =
  List.iter
    (fun a -> printf "%-12s %8d\n%!" a (Account.balance ledger a))
    accounts

let classify = function
  | n when n < 0 -> `Debit
  | 0 -> `Zero
  | _ -> `Credit

let rec sum_to n = if n <= 0 then 0 else n + sum_to (n - 1)

let check_balanced total =
  if total <> 0 then raise (Unbalanced ("ledger", total))
  else print_endline "balanced"

let countdown n =
  for i = n downto 1 do
    print_int i;
    print_newline ()
  done;
  let i = ref 0 in
  while !i < 3 do
    incr i
  done

let describe (x : int option) =
  begin match x with
  | Some v -> sprintf "some %d" v
  | None -> "none"
  end

class counter init = object (self)
  val mutable count = init
  method next = count <- count + 1; count
  method reset = self#set 0
  method private set n = count <- n
  initializer assert (init >= 0)
end

let lazy_total = lazy (sum_to 100)

let[@inline] double x = x * 2
let deprecated_fn () = () [@@deprecated "use double"]
let ext = [%sql "SELECT 1"]

let () =
  let ledger = Account.(empty |> post ~account:"cash" 1000) in
  let ledger = Account.post ledger ~account:"bank" ~memo:"wire" (-1000) in
  report ledger [ "cash"; "bank" ];
  check_balanced (Account.balance ledger "cash" + Account.balance ledger "bank");
  ignore (Lazy.force lazy_total, not true, false, mask mod 3, (**) ())
