#!/usr/bin/env lua
-- SPDX-License-Identifier: MIT
-- Inventory helper module.  NOTE: needs Lua 5.4 for <const> and <close>.

--[[
Block comment with a TODO marker inside.
]]

--[==[
A level-two comment may hold ]] and ]=] freely.
]==]

local Stock = {}
Stock.__index = Stock

local MAX_ITEMS <const> = 1000
local MASK = 0xFF
local HEX_FLOAT = 0x1.8p3
local HEX_FRAC = 0xA.8
local RATE = 3.5e-2
local HALF = .5
local BIG = 6E10
local SCALE = 2.

local banner = [[
Inventory report
  "quotes" and 'apostrophes' stay as they are
]]

local pattern = [==[^(%w+)%s*=%s*(%d+)]] still inside]==]

local escapes = "tab\t nl\n quote\" bs\\ byte\65 hex\x41 utf\u{1F600} skip\z
    rest"
local single = 'it\'s'

--- Create a stock entry.
--- @param name string the article's name
--- @param count? integer how many are in stock, `0` when omitted
--- @return Stock
function Stock.new(name, count)
  local self = setmetatable({}, Stock)
  self.name = name
  self.count = count or 0
  self.tags = {}
  return self
end

function Stock:label()
  return string.format("%-12s x%04d", self.name, self.count)
end

function Stock:add(n)
  if type(n) ~= "number" then
    error("count must be a number", 2)
  elseif n < 0 and not self.allowNegative then
    return nil, "negative count"
  else
    self.count = self.count + n
  end
  return self.count
end

local function parse(lines)
  local items = {}
  for number, line in ipairs(lines) do
    line = line:match("^%s*(.-)%s*$")
    if line == "" or line:sub(1, 1) == "#" then
      goto continue
    end
    local name, count = line:match(pattern)
    if not name then
      print(("line %d: cannot parse %q"):format(number, line))
    else
      items[#items + 1] = Stock.new(name, tonumber(count))
    end
    ::continue::
  end
  return items
end

----------------------------------------------------------------------
--- @tparam table items the entries to sum
local function total(items)
  local sum = 0
  local i = 1
  while i <= #items do
    sum = sum + items[i].count
    i = i + 1
  end
  repeat
    sum = sum // 1
  until sum >= 0
  return sum
end

local function report(items)
  local f <close> = assert(io.open("report.txt", "w"))
  for _, item in pairs(items) do
    f:write(item:label(), "\n")
  end
  f:write(banner .. "total: " .. total(items) .. "\n")
end

do
  local ok, err = pcall(report, parse({ "bolt = 3", "# skip", "nut=12" }))
  if not ok then
    io.stderr:write("failed: ", tostring(err), "\n") -- FIXME: retry
  end
end

local co = coroutine.wrap(function(...)
  local args = { ... }
  coroutine.yield(#args, MASK & 0x0F | 1 << 2, ~MASK, 7 % 3, 2 ^ 10)
end)
print(co(HEX_FLOAT, HEX_FRAC, RATE, HALF, BIG, SCALE, MAX_ITEMS, escapes, single, _VERSION))

return Stock
