#!/usr/bin/env coffee
# SPDX-License-Identifier: MIT
# Shopping cart model.  TODO: currency rounding per locale.

###
Block comment: the cart keeps line items and computes totals.
FIXME: discounts are applied twice when stacked.
###

{readFile} = require 'fs'

#### Imports and constants
import {format} from './money'

TAX_RATE = 0.19
MAX_ITEMS = 1_000
FLAGS = 0xFF
MODE = 0o755
MASK = 0b1010
BIG = 9007199254740993n
SMALL = 1.5e-3

defaults =
  retries: 3
  label: "cart"
  debug: off

class Cart extends EventEmitter
  constructor: (@owner, @items = []) ->
    super()
    @total = 0

  add: (item, count = 1) =>
    return unless item?
    @items.push {item..., count}
    @emit 'change', this
    this

  remove: (name) ->
    @items = (i for i in @items when i.name isnt name)

  subtotal: ->
    sum = 0
    for own key, line of @items
      sum += line.price * line.count
    sum

  summary: ->
    """
    Cart of #{@owner}: #{@items.length} items
    Total: #{format(@subtotal() * (1 + TAX_RATE))}
    """

  plain: ->
    '''
    No #{interpolation} in single quotes.
    '''

validName = /^[a-z][\w-]*$/i
half = total / 2
splitter = ///
  ^ (\d+)     # the amount
  \s* ([a-z]+) # the unit
///g

describe = (cart) ->
  switch cart.items.length
    when 0 then "empty"
    when 1, 2 then "small"
    else "large"

loadCart = (path) ->
  try
    data = await readFile path, 'utf8'
    JSON.parse data
  catch err
    console.error "cannot read \"#{path}\": #{err.message}"
    null
  finally
    console.log 'loaded'

counter = 0
counter++ while counter < 10
until counter is 0 then counter -= 1

evens = (n for n in [0..20] by 2)
slice = evens[1...3]
isReady = yes and not off
nothing = undefined ? null

hello = `function(name) { return "hi " + name; }`

```
const legacy = (x) => x * 2;
var tmpl = `template ${legacy(1)}`;
```

export default Cart
