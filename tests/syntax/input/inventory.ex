# SPDX-License-Identifier: MIT
defmodule Warehouse.Inventory do
  @moduledoc """
  Keeps stock counts per item and warns when an item runs low.

  Use `add/3` and `take/3`; counts never go below zero.

      iex> Warehouse.Inventory.new() |> Warehouse.Inventory.add(:bolt, 5)
      %Warehouse.Inventory{items: %{bolt: 5}}
  """

  use GenServer
  require Logger
  import Enum, only: [map: 2, sum: 1]
  alias Warehouse.{Item, Report}

  @low_water 10
  @default_price 0.25
  @typedoc "A stock count, never negative."
  @type count :: non_neg_integer()

  defstruct items: %{}, log: []

  # TODO: persist the counts between restarts.
  @doc ~S"""
  Adds `count` units of `name`. Backslashes such as \n stay as written here.
  """
  @spec add(t(), atom(), pos_integer()) :: t()
  def add(%__MODULE__{items: items} = inv, name, count) when is_atom(name) and count > 0 do
    %{inv | items: Map.update(items, name, count, &(&1 + count))}
  end

  @doc false
  def take(inv, name, count) do
    case Map.fetch(inv.items, name) do
      {:ok, have} when have >= count ->
        left = have - count
        if left < @low_water, do: Logger.warning("#{name} is low: #{left} left")
        {:ok, put_in(inv.items[name], left)}

      {:ok, _} ->
        {:error, :not_enough}

      :error ->
        {:error, {:unknown, name}}
    end
  end

  def valid?(%__MODULE__{items: items}), do: Enum.all?(items, fn {_, c} -> c >= 0 end)

  def total!(inv) do
    unless valid?(inv), do: raise(ArgumentError, message: "negative count")
    inv.items |> Map.values() |> sum()
  end

  defp format_line({name, count}) do
    price = Map.get(prices(), name, @default_price)
    "#{String.pad_trailing(to_string(name), 12)} #{count} @ #{:erlang.float_to_binary(price, decimals: 2)}\n"
  end

  defp prices, do: %{bolt: 0.1, nut: 5.0e-2, "big washer": 1.5}

  def report(inv) do
    header = """
    Stock report for #{Date.utc_today()}
      "quoted" and \t escaped, total #{total!(inv)}
    """

    lines = for {name, count} <- inv.items, count > 0, into: "", do: format_line({name, count})
    header <> lines
  end

  def parse(text) do
    with [name, count] <- String.split(text, ~r/\s*=\s*/u, parts: 2),
         {n, ""} <- Integer.parse(count) do
      {String.to_atom(name), n}
    else
      _ -> :error
    end
  end

  def samples do
    [
      ~s(a "quoted" #{1 + 1} string),
      ~S(no #{interpolation} here\n),
      ~w[bolt nut washer]a,
      ~c{charlist},
      ~r<^\d+$>,
      ~R|raw\|regex|i,
      ~s/slash #{:delimited}/,
      ~D[2024-05-01],
      ~U"2024-05-01T12:00:00Z",
      'old charlist',
      ?a,
      ?\n,
      :"quoted atom #{1}",
      0xFF + 0o17 + 0b1010 + 1_000_000,
      3.14,
      true and not false or nil
    ]
  end

  @impl true
  def handle_call({:take, name, count}, _from, state) do
    receive do
      {:cancel, ^name} -> {:reply, :cancelled, state}
    after
      100 ->
        try do
          {:ok, inv} = take(state, name, count)
          {:reply, :ok, inv}
        rescue
          e in MatchError -> {:reply, {:error, e}, state}
        catch
          :exit, reason -> {:reply, {:exit, reason}, state}
        end
    end
  end

  def classify(n) do
    cond do
      n === 0 -> :zero
      n != 0 and rem(n, 2) == 0 -> :even
      true -> :odd
    end
  end

  def ranges, do: {1..10, [1, 2] ++ [3] -- [2], <<1, 2>> == <<1, 2>>, __MODULE__, self()}

  doubled = fn x -> x * 2 end
  quote do: unquote(doubled).(21)
  defmacro debug(expr), do: quote(do: IO.inspect(unquote(expr), label: "debug"))
end

defprotocol Warehouse.Priced do
  def price(item)
end

defimpl Warehouse.Priced, for: Map do
  def price(%{price: p}), do: p
end
