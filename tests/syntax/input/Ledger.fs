// SPDX-License-Identifier: MIT
/// <summary>A double-entry ledger and its monthly report.</summary>
/// <param name="accounts">The accounts to print.</param>
module Orvane.Ledger

#nowarn "40"

open System
open System.Collections.Generic

(* Amounts are kept in cents.
   (* Nested comments are allowed. *)
   TODO: support several currencies. *)

type Direction =
    | Debit
    | Credit

[<Struct>]
type Entry = { Account: string; Amount: int64; Memo: string option }

[<RequireQualifiedAccess; CompiledName("LedgerError")>]
type LedgerError =
    | Unbalanced of total: int64
    | UnknownAccount of string

exception PostingFailed of string

type Ledger() =
    let entries = ResizeArray<Entry>()
    member val Name = "main" with get, set
    member this.Post(account, amount, ?memo) =
        entries.Add { Account = account; Amount = amount; Memo = memo }
    member _.Balance account =
        entries |> Seq.filter (fun e -> e.Account = account) |> Seq.sumBy (fun e -> e.Amount)
    abstract member Describe : unit -> string
    default this.Describe() = sprintf "ledger %s with %d entries" this.Name entries.Count

let rate = 0.19
let precise = 1.5e-3
let money = 19.99m
let single = 2.5f
let mask = 0xFFuy
let octal = 0o17
let bits = 0b1010_1010
let big = 1_000_000L
let unsignedValue = 42u
let bigint = 12345678901234567890I

let newline = '\n'
let letter = 'a'
let quote = '\''
let byteChar = 'A'B

let plain = "tab\tquote\" unicode\u00e9"
let verbatim = @"C:\reports\""quoted"""
let triple = """He said "no" twice"""
let bytes = "ABC"B
let name = "cash"
let interpolated = $"Account {name} has {42:N2} cents, braces {{literal}}"
let verbatimInterpolated = $@"Path C:\{name}\file"
let tripleInterpolated = $"""JSON: {{ "name": "{name}" }}"""

let classify amount =
    match amount with
    | 0L -> "empty"
    | n when n < 0L -> "debit"
    | _ -> "credit"

let rec sumTo n = if n <= 0 then 0 elif n = 1 then 1 else n + sumTo (n - 1)

let identity<'T> (x: 'T) : 'T = x

let inline double (x: ^T) = x + x

let report (ledger: Ledger) accounts =
    for a in accounts do
        printfn "%-12s %10d" a (ledger.Balance a)
    let mutable total = 0L
    while total < 10L do
        total <- total + 1L
    total

let safePost (ledger: Ledger) account amount =
    try
        if amount = 0L then raise (PostingFailed "zero amount")
        ledger.Post(account, amount)
        Ok ()
    with
    | PostingFailed msg -> Error msg
    | :? ArgumentException as e -> Error e.Message

let fetchAsync (url: string) =
    async {
        let! data = Async.Sleep 100 |> Async.map (fun () -> url.Length)
        do! Async.Sleep 10
        return data * 2
    }

let squares = seq { for i in 1 .. 10 do yield i * i }
let evens = [ for i in 0 .. 2 .. 20 -> i ]
let ``name with spaces`` = not true || false

#if DEBUG
let debugMode = true
#else
let debugMode = false
#endif

[<EntryPoint>]
let main argv =
    let ledger = Ledger()
    ledger.Post("cash", 1000L, "opening")
    report ledger [ "cash" ] |> ignore
    printfn "%A" (classify (ledger.Balance "cash"), null, mask lor 1uy, 7 % 3)
    0
