# SPDX-License-Identifier: MIT
## Stock keeping for a small shop.
##[
  Multi-line documentation
  for the module.
]##
import std/[tables, strutils, options]
from std/math import sqrt

#[ A block comment #[ nested ]# still inside ]#

type
  Item* = object
    name*: string
    count: int
    price: float64

  Stock = ref object
    items: Table[string, Item]
    owner: string

  Kind = enum
    kNone, kFood, kTool

const
  Limit = 0xFF
  Mask = 0b1010_1010
  Perms = 0o755
  Rate = 1.5e-3
  Small = 12'i8
  Wide = 3'u64
  Half = 0.5'f32

proc newStock(owner: string): Stock =
  result = Stock(items: initTable[string, Item](), owner: owner)

proc add*(s: Stock; name: string; count: int; price = 0.0) {.raises: [].} =
  ## Adds `count` pieces of `name`.
  if name.len == 0:
    return
  elif s.items.hasKey(name):
    s.items[name].count += count
  else:
    s.items[name] = Item(name: name, count: count, price: price)

func total(s: Stock): float =
  for item in s.items.values:
    result += item.count.float * item.price

iterator cheap(s: Stock; limit: float): Item =
  for it in s.items.values:
    if it.price < limit: yield it

template check(cond: untyped) =
  if not cond: raise newException(ValueError, "check failed")

proc `$`(i: Item): string = i.name & " x" & $i.count

when isMainModule:
  let s = newStock("north")
  s.add("bolts", 250, 0.04)
  s.add("nuts", 400, price = 0.02)
  var kind = kTool
  case kind
  of kFood: echo "food"
  of kTool, kNone: discard
  # TODO: report per kind
  try:
    check s.total > 0
  except ValueError as e:
    echo "error: ", e.msg
  finally:
    echo "done"
  let path = r"C:\stock\today.txt"
  let text = """Raw "text"
spanning lines"""
  let c = 'x'
  let nl = '\n'
  let found = some(true)
  var maybe: ref int = nil
  while false: break
  echo fmt"{s.owner}: {s.total:.2f}", path, text.len, c, nl, found.isSome, maybe.isNil
  echo "tab\tquote\" ", Limit, Mask, Perms, Rate, Small, Wide, Half, sqrt(2.0)
  echo toUpperAscii("done")
