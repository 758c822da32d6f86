// SPDX-License-Identifier: MIT
//! A fixed-capacity LRU cache keyed by strings, with a small demo.

const std = @import("std");
const builtin = @import("builtin");
const mem = std.mem;
const Allocator = mem.Allocator;

/// Largest number of entries a cache may hold.
pub const max_capacity: usize = 1 << 16;
const seed: u64 = 0x9E37_79B9_7F4A_7C15;
const perms: u9 = 0o644;
const flags: u8 = 0b1010_0001;
const load_factor: f32 = 0.75;
const tiny: f64 = 1.5e-9;
const hex_float: f64 = 0x1.8p3;

pub const CacheError = error{ Full, NotFound } || Allocator.Error;

/// An entry kept in the recency list of `LruCache`.
fn Node(comptime V: type) type {
    return struct {
        key: []const u8,
        value: V,
        prev: ?*@This() = null,
        next: ?*@This() = null,
    };
}

pub fn LruCache(comptime V: type) type {
    return struct {
        const Self = @This();
        const N = Node(V);

        allocator: Allocator,
        map: std.StringHashMapUnmanaged(*N) = .{},
        head: ?*N = null,
        tail: ?*N = null,
        capacity: u32,

        pub fn init(allocator: Allocator, capacity: u32) CacheError!Self {
            if (capacity == 0 or capacity > max_capacity) return error.Full;
            return .{ .allocator = allocator, .capacity = capacity };
        }

        pub fn deinit(self: *Self) void {
            var it = self.head;
            while (it) |node| : (it = node.next) {
                self.allocator.destroy(node);
            }
            self.map.deinit(self.allocator);
            self.* = undefined;
        }

        pub fn get(self: *Self, key: []const u8) ?V {
            const node = self.map.get(key) orelse return null;
            self.moveToFront(node);
            return node.value;
        }

        pub fn put(self: *Self, key: []const u8, value: V) !void {
            // TODO: reuse the evicted node instead of freeing it.
            if (self.map.count() >= self.capacity) self.evict();
            const node = try self.allocator.create(N);
            errdefer self.allocator.destroy(node);
            node.* = .{ .key = key, .value = value };
            try self.map.put(self.allocator, key, node);
            self.pushFront(node);
        }

        fn evict(self: *Self) void {
            const last = self.tail orelse unreachable;
            _ = self.map.remove(last.key);
            self.unlink(last);
            self.allocator.destroy(last);
        }

        inline fn pushFront(self: *Self, node: *N) void {
            node.next = self.head;
            if (self.head) |h| h.prev = node else self.tail = node;
            self.head = node;
        }

        fn unlink(self: *Self, node: *N) void {
            if (node.prev) |p| p.next = node.next else self.head = node.next;
            if (node.next) |n| n.prev = node.prev else self.tail = node.prev;
            node.prev = null;
            node.next = null;
        }

        fn moveToFront(self: *Self, node: *N) void {
            self.unlink(node);
            self.pushFront(node);
        }
    };
}

fn describe(value: anytype) []const u8 {
    return switch (@typeInfo(@TypeOf(value))) {
        .int, .comptime_int => "integer",
        .float => "float",
        .pointer => |info| if (info.size == .slice) "slice" else "pointer",
        else => "other",
    };
}

pub fn main() !void {
    var gpa: std.heap.GeneralPurposeAllocator(.{}) = .init;
    defer _ = gpa.deinit();

    var cache = try LruCache(i32).init(gpa.allocator(), 2);
    defer cache.deinit();

    try cache.put("one", 1);
    try cache.put("two", 2);
    try cache.put("three", 3);

    const banner =
        \\LRU demo
        \\  "one" should be gone, \n stays as written
    ;
    const stdout = std.io.getStdOut().writer();
    try stdout.print("{s}\n", .{banner});

    const found = outer: for ([_][]const u8{ "one", "two", "three" }) |key| {
        if (cache.get(key)) |v| {
            if (v > 2) break :outer v;
            continue :outer;
        }
    } else -1;

    const sum = blk: {
        var total: i64 = 0;
        for (0..10) |i| total += @as(i64, @intCast(i));
        break :blk total;
    };

    const @"weird name" = 'z';
    try stdout.print("found {d}, sum {d}, char {c}, tab\t{s} \u{2713} \x41\n", .{
        found, sum, @"weird name", describe(load_factor),
    });
    if (builtin.mode == .Debug) std.debug.assert(sum == 45);
}

test "evicts the least recently used entry" {
    var cache = try LruCache(u8).init(std.testing.allocator, 1);
    defer cache.deinit();
    try cache.put("a", 'a');
    try cache.put("b", '\n');
    try std.testing.expectEqual(@as(?u8, null), cache.get("a"));
    try std.testing.expect(@sizeOf(Node(u8)) > 0 and true);
}
