// SPDX-License-Identifier: MIT
#nullable enable
using System;
using System.Collections.Generic;
using System.Linq;
using static System.Math;
using Money = System.Decimal;

namespace Example.Orders;

#region Models
/// <summary>
/// An order line. See <see cref="Order"/> for the whole order &amp; its total.
/// </summary>
/// <param name="Sku">The product code.</param>
public sealed record OrderLine(string Sku, int Quantity, Money Price);

[Serializable]
[Obsolete("Use OrderLine", error: false)]
public struct LegacyLine { public int Id; }
#endregion

public enum Status : byte { Open = 0x01, Paid = 0b0000_0010, Shipped = 4 }

[AttributeUsage(AttributeTargets.Class)]
internal class AuditedAttribute : Attribute { }

/* Orders are immutable once paid.
   TODO: persist them. */
[Audited]
public partial class Order : IEquatable<Order>, IDisposable
{
    private readonly List<OrderLine> _lines = new();
    private static readonly TimeSpan Timeout = TimeSpan.FromSeconds(30.5);
    public const double Rate = 1.5e-3, Half = .5, Big = 1_000_000d;
    public const float Ratio = 2.5f;
    public const decimal Fee = 9.99m;
    public const ulong Mask = 0xFFFF_FFFFUL;
    public const long Count = 42L;

    public Guid Id { get; init; } = Guid.NewGuid();
    public Status Status { get; private set; } = Status.Open;
    public required string Customer { get; set; }

    public event Action<Order>? Changed;

    public Money Total => _lines.Sum(l => l.Price * l.Quantity);

    public void Add(OrderLine line)
    {
        ArgumentNullException.ThrowIfNull(line);
        if (Status != Status.Open)
            throw new InvalidOperationException($"Order {Id} is {Status}, not open");
        _lines.Add(line);
        Changed?.Invoke(this);
    }

    public IEnumerable<string> Expensive(Money limit)
    {
        var query = from l in _lines
                    where l.Price > limit
                    orderby l.Price descending
                    select l.Sku;
        foreach (var sku in query)
        {
            if (sku.Length == 0) continue;
            yield return sku;
        }
    }

    public string Describe(object? value) => value switch
    {
        null => "nothing",
        int n when n > 0 => $"positive {n,8:N0}",
        string { Length: > 0 } s and not "x" => $@"text ""{s}"" at C:\orders",
        _ => nameof(value),
    };

    public string Report()
    {
        char quote = '"', tab = '\t', letter = '\u0041', hex = '\x41';
        string path = @"C:\temp\orders.txt";
        string json = $$"""
            { "id": "{{Id}}", "total": {{Total:F2}} }
            """;
        string raw = """He said "hi" and left.""";
        string plain = """"
            Four quotes allow """ inside.
            """";
        string sql = $"""SELECT * FROM orders WHERE id = '{Id}'""";
        return string.Join(tab.ToString(), quote, letter, hex, path, json, raw, plain, sql, "line\n");
    }

    public async Task<int> WaitAsync()
    {
        await Task.Delay(10);
        lock (_lines)
        {
            for (int i = 0; i < _lines.Count; i++)
            {
                if (i > 3) break;
            }
        }
        using (var scope = new Scope())
        {
            do { } while (false);
        }
        try { checked { return (int)Max(1, 2); } }
        catch (OverflowException e) when (e.Message.Length > 0) { return -1; }
        finally { Console.WriteLine("done"); }
    }

    public bool Equals(Order? other) => other is not null && other.Id == Id;
    public void Dispose() { }

#if DEBUG
    public override string ToString() => base.ToString() ?? "";
#elif TRACE
    // tracing build
#else
    public int @class = 1;
#endif
}

// Each line below is a mistake the compiler rejects.
class Broken { int bad = 1_; char c = ''; string s = "bad \q escape"; }
#bogus directive
// velloram: space-indent on;
