#!/usr/bin/env booi
# SPDX-License-Identifier: MIT
// Stock keeping in Boo.
namespace Shop

import System
import System.Collections.Generic

/* A block comment /* nested */ still inside. */
[Serializable]
class Item:
    public Name as string
    public Count as int
    public Price as double

    def constructor(name as string, count as int, price as double):
        Name = name
        Count = count
        Price = price

    override def ToString():
        return "${Name} x${Count} at ${Price}"

interface IStock:
    def Total() as double

class Stock(IStock):
    _items = List[of Item]()
    static final Limit = 0xFF

    def Add(name as string, count as int, price as double):
        if _items.Count >= Limit:
            raise InvalidOperationException("stock is full")
        elif count <= 0:
            return
        else:
            _items.Add(Item(name, count, price))

    # TODO: cache the total
    def Total() as double:
        sum = 0.0
        for item in _items:
            sum += item.Count * item.Price
        return sum

    def Cheap(limit as double):
        for item in _items:
            yield item if item.Price < limit

enum Kind:
    Food
    Tool

def describe(k as Kind) as string:
    unless k == Kind.Food:
        return 'tool'
    return "food\t\"fresh\""

stock = Stock()
stock.Add("bolts", 250, 0.04)
stock.Add("nuts", 400, 2.5e-2)
code = /^[A-Z]{3}-\d+$/
other = @/ spaced regex /
delay = 5s
ratio = 1.5f
big = 10L
text = """Multi-line
text with ${stock.Total()} inside"""
ok = true and not false
nothing = null
i = 0
while i < 3:
    i += 1
try:
    print describe(Kind.Tool), code.IsMatch("ABC-1"), other, delay, ratio, big
except e as Exception:
    print e.Message
ensure:
    print text, ok, nothing, len([1, 2, 3]), .5
