# SPDX-License-Identifier: MIT
# Running statistics over a stream of readings.
# TODO: add weighted variants.

#=
A block comment #= with a nested block =# that
still continues here.
=#

module RunningStats

using LinearAlgebra: norm, dot
import Base: show, push!
export Summary, summarize, normalize!

const VERSION_TAG = v"1.2.0"
const LIMIT = 1_000_000
const MASKS = (0xFF, 0o17, 0b1010_0101, 0x1p-3)
const RATES = [1.5, .5, 2.0e-3, 1e10, 3.0f0, 10.]

abstract type AbstractSummary end

primitive type Tag8 8 end

"""
    Summary{T<:Real}

Mean and spread of the readings seen so far. See `summarize`.
"""
mutable struct Summary{T<:Real} <: AbstractSummary
    n::Int
    mean::T
    m2::T
end

Summary{T}() where {T<:Real} = Summary{T}(0, zero(T), zero(T))

function Base.push!(s::Summary{T}, x::Real) where {T}
    s.n += 1
    δ = x - s.mean
    s.mean += δ / s.n
    s.m2 += δ * (x - s.mean)
    return s
end

variance(s::Summary) = s.n < 2 ? NaN : s.m2 / (s.n - 1)

function show(io::IO, s::Summary)
    print(io, "Summary(n=$(s.n), mean=$(round(s.mean; digits=3)), σ²=$(variance(s)))")
end

"""
Summarize `xs`, skipping `missing` values.
"""
function summarize(xs::AbstractVector)
    s = Summary{Float64}()
    for x in xs
        if x === missing
            continue
        elseif !(x isa Real)
            throw(ArgumentError("not a number: $x"))
        else
            push!(s, x)
        end
    end
    s
end

function normalize!(v::Vector{Float64})
    n = norm(v)
    n ≈ 0 && return v
    v ./= n
    @assert abs(norm(v) - 1) ≤ 1e-12 "normalization failed"
    v
end

# Indices: begin and end inside brackets are positions, not blocks.
middle(v) = v[begin + 1:end - 1]
firsttwo(v) = v[1:2]

squares(n) = [i^2 for i in 1:n if isodd(i)]
total(n) = sum(i * 2 for i in 1:n)

function report(readings)
    s = summarize(readings)
    header = """
        Readings: $(length(readings))
        Mean:     $(s.mean)\tspread: $(sqrt(variance(s)))
        """
    lines = map(readings) do r
        r > s.mean ? "above: $r" : "below: $r"
    end
    println(header, join(lines, '\n'))
    nothing
end

const PATTERN = r"^(\d+)\s*,\s*(\w+)$"i
const WINDOWS_PATH = raw"C:\data\readings.csv"
const BYTES = b"\x01\x02"
const HTML = html"<b>bold</b>"

parse_line(line) = match(PATTERN, line)

function escapes()
    c = ['a', '\n', '\'', '\u03b1', '\x41']
    s = "tab\there \"quoted\" \$notinterpolated"
    cmd = `ls -l $(WINDOWS_PATH)`
    return c, s, cmd
end

let counter = 0
    global tick() = (counter += 1)
end

macro twice(ex)
    quote
        $(esc(ex))
        $(esc(ex))
    end
end

try
    @twice println("hello")
    local A = [1 2; 3 4]
    B = A' * A
    @show B x -> x ∈ (1, 2) ∘ identity
    while true
        break
    end
catch err
    @warn "failed" exception = err
finally
    println(stderr, :done, typeof(π), 3 ÷ 2, √16, 4 ≠ 5, [1, 2] ⊆ [1, 2, 3])
end

begin
    keys_seen = Dict{Symbol,Int}(:a => 1, :b => 2)
    @. keys_seen[:a] = 3
end

end # module
