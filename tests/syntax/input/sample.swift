// SPDX-License-Identifier: Apache-2.0
// RateLimiter.swift - token buckets keyed by client, with a text report.

import Foundation
@testable import Metrics

/// A token bucket that refills at a fixed rate.
///
/// - Parameter capacity: the most tokens the bucket holds
/// - Returns: nothing; use `take(_:)` to spend tokens.
public struct TokenBucket: Sendable, CustomStringConvertible {
    public let capacity: Int
    private(set) var tokens: Double
    var refillPerSecond = 2.5e-1
    static let maskBits = 0b1010_0101, hexMask = 0xFF_FF, perms = 0o755
    static let scale = 0x1.8p4

    public var description: String {
        "bucket(\(Int(tokens))/\(capacity), rate \(refillPerSecond, specifier: "%.2f"))"
    }

    public init(capacity: Int, tokens: Double? = nil) {
        precondition(capacity > 0, "capacity must be positive")
        self.capacity = capacity
        self.tokens = tokens ?? Double(capacity)
    }

    /**
     Spends `count` tokens if there are enough.
     - Throws: never
     - Note: TODO make the refill clock injectable.
     */
    @discardableResult
    public mutating func take(_ count: Int = 1) -> Bool {
        guard Double(count) <= tokens else { return false }
        tokens -= Double(count)
        return true
    }
}

enum LimiterError: Error, Equatable {
    case unknownClient(id: String)
    case exhausted(retryAfter: TimeInterval)
}

@MainActor
final class RateLimiter {
    private var buckets: [String: TokenBucket] = [:]
    @Published private(set) var rejected = 0
    weak var delegate: AnyObject?
    lazy var pattern = /client-(?<id>\d+)/
    let strict = #/
        ^ (?<name> [a-z]+ ) # the user name
        \. (\d{2,4}) $
        /#

    nonisolated init() {}

    func admit(_ client: String, cost: Int = 1) async throws -> Bool {
        if buckets[client] == nil {
            buckets[client] = TokenBucket(capacity: 10)
        }
        switch buckets[client]!.take(cost) {
        case true:
            return true
        case false where cost > 1:
            throw LimiterError.exhausted(retryAfter: 0.5)
        default:
            rejected += 1
            defer { print("rejected \(client)") }
            return false
        }
    }

    func ids(in log: String) -> [Int] {
        log.split(separator: "\n").compactMap { line in
            guard let match = line.firstMatch(of: pattern) else { return nil }
            return Int(match.id)
        }
    }
}

extension RateLimiter {
    var report: String {
        let rows = buckets.sorted { $0.key < $1.key }.map { "\($0.key): \($0.value)" }
        let header = """
            Rate limiter report
            clients: \(buckets.count), rejected: \(rejected)
            "quoted" lines and a tab\there \
            continue on one line
            """
        let raw = #"C:\path\n stays, but \#(rows.count) rows"#
        let rawer = ##"a "# inside"##
        let multiRaw = #"""
            Regex: \d+ and \#t tab
            """#
        return [header, raw, rawer, multiRaw].joined(separator: "\n") + rows.joined(separator: "\u{2028}")
    }
}

#if os(macOS) && DEBUG
private let platform = "mac"
#elseif canImport(UIKit)
private let platform = "ios"
#else
#warning("unknown platform")
private let platform = "other"
#endif

protocol Limiting: AnyObject {
    associatedtype Key: Hashable
    func admit(_ key: Key) async -> Bool
}

@main
struct Demo {
    static func main() async {
        let limiter = await RateLimiter()
        for i in 0..<3 {
            let ok = (try? await limiter.admit("client-\(i * 2)", cost: i)) ?? false
            print(ok ? "admitted" : "rejected", #function, #line)
        }
        let pair = (1, (2.5, "x"))
        let nested = pair.1.0 + Double(pair.0)
        let closure: @Sendable (Int) -> Int = { $0 * 2 }
        let `default` = closure(Int(nested))
        if #available(macOS 14, *) {
            debugPrint(`default`, type(of: limiter), #selector(NSObject.description))
        }
        repeat {
            break
        } while false
    }
}
