#!/usr/bin/env crystal
# SPDX-License-Identifier: MIT
require "json"

# Stock keeping; TODO: persist to disk
module Shop
  VERSION = "1.2.0"

  @[Flags]
  enum Kind
    Food
    Tool
  end

  struct Item
    include JSON::Serializable
    getter name : String
    property count : Int32
    getter price : Float64

    def initialize(@name, @count = 0, @price = 0.0)
    end
  end

  abstract class Store
    abstract def total : Float64
  end

  class Stock < Store
    @@instances = 0
    @items = {} of String => Item

    def initialize(@owner : String)
      @@instances += 1
    end

    def add(name : String, count : Int32, price = 0.0_f64) : Nil
      return if name.empty?
      if item = @items[name]?
        item.count += count
      else
        @items[name] = Item.new(name, count, price)
      end
    end

    def total : Float64
      @items.values.sum { |i| i.count * i.price }
    end

    def cheap(limit)
      @items.values.select do |i|
        i.price < limit
      end
    end

    private def label(kind : Kind) : String
      case kind
      when .food? then "food"
      else
        "tool #{kind.value}\t\"x\""
      end
    end
  end
end

stock = Shop::Stock.new("north")
stock.add("bolts", 250, 0.04)
stock.add(name: "nuts", count: 400)
mask = 0xFF_u8
bits = 0b1010
perms = 0o755
big = 1_000_i64
ratio = 2.5e-3
half = 1.5_f32
words = %w(alpha beta gamma)
sym = :ready
code = /^[A-Z]{3}-\d+$/i
ch = 'x'
status = if stock.total > 0
  "open"
else
  "closed"
end
begin
  raise "boom" unless $~.nil?
rescue ex
  puts ex.message
ensure
  puts "done"
end
while false
  break
end
{% if flag?(:debug) %}
  puts {{ Shop::VERSION }}
{% end %}
puts status, mask, bits, perms, big, ratio, half, words, sym, code, ch, true, nil
