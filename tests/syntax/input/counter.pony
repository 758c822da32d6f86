// SPDX-License-Identifier: MIT
use "collections"
use "time"

/* An actor that counts; /* nested */ comments close properly. */
actor Counter
  """
  Counts the numbers it is sent and reports the total.
  """
  var _count: U64 = 0
  let _env: Env
  embed _seen: Set[U64] = Set[U64]

  new create(env: Env) =>
    _env = env

  be increment(by: U64 = 1) =>
    _count = _count + by
    _seen.set(by)

  be report() =>
    _env.out.print("count: " + _count.string() + "\t\"done\"")

primitive Limits
  fun max(): U64 => 0xFFFF
  fun mask(): U8 => 0b1010_1010
  fun ratio(): F64 => 2.5e-3

class iso Buffer
  var _data: Array[U8] ref = Array[U8]
  fun ref push(b: U8) => _data.push(b)
  fun size(): USize => _data.size()

trait Named
  fun name(): String => "unnamed"

interface val Shape
  fun area(): F64

actor Main
  new create(env: Env) =>
    let counter = Counter(env)
    for i in Range[U64](0, 10) do
      counter.increment(i)
    end
    var n: I32 = 3
    while n > 0 do
      n = n - 1
    end
    repeat
      n = n + 1
    until n >= 2 end
    if n == 2 then
      env.out.print("two")
    elseif n > 2 then
      env.out.print("more")
    else
      env.out.print("less")
    end
    let kind = match n
      | 0 => "zero"
      | let x: I32 if x > 0 => "positive"
    else
      "negative"
    end
    try
      let a: Array[U8] = [1; 2; 3]
      a(5)?
    else
      env.out.print("out of range")
    end
    // TODO: a timer
    let c: U8 = 'x'
    let ok = true and not false
    let nothing: (String | None) = None
    let b = recover iso Buffer end
    counter.report()
    env.out.print(kind + c.string() + ok.string() + Limits.max().string())
    \likely\ if this isnt None then None end
