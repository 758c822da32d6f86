// SPDX-License-Identifier: MIT
package shop.model;

import haxe.ds.StringMap;
using StringTools;

/**
 * Stock levels per product code.
 */
@:keep
class Inventory<T> implements IStock {
    public static inline var LIMIT:Int = 0xFF;
    static final RATE:Float = 2.5e-3;
    var items:StringMap<Int> = new StringMap();
    var owner:String = "shop";
    @:isVar public var count(get, set):Int;

    public function new(?name:String) {
        if (name != null)
            owner = name;
    }

    /* FIXME: negative amounts */
    public function add(code:String, amount:Int):Void {
        var current = items.exists(code) ? items.get(code) : 0;
        items.set(code, current + amount);
        trace('added $amount of ${code.toUpperCase()} for $owner, $$ saved');
    }

    function get_count():Int {
        var total = 0;
        for (code in items.keys()) {
            total += items.get(code);
        }
        return total;
    }

    function set_count(v:Int):Int return v;

    public function valid(code:String):Bool {
        var re = ~/^[A-Z]{3}-\d+$/i;
        return re.match(code.trim());
    }

    static function describe(level:Int):String {
        return switch (level) {
            case 0: "empty";
            case n if (n < 10): "low \"stock\"";
            default: 'level ${level * 2}';
        }
    }

    static function main() {
        var inv = new Inventory<String>("north");
        inv.add("ABC-1", 12);
        #if debug
        trace(describe(inv.count));
        #end
        var ok:Bool = true && !false;
        var f:Float = .5 + 1.0;
        var bits:Int = 0b1011;
        try {
            throw "boom";
        } catch (e:Dynamic) {
            trace(Std.string(e), ok, f, Math.max(1, 2));
        }
        while (false) break;
    }
}
