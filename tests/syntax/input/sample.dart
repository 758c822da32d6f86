// SPDX-License-Identifier: BSD-3-Clause
// shopping_cart.dart - a cart with discounts and a receipt printer.

library shopping_cart;

import 'dart:async';
import 'dart:convert' show jsonEncode;
import 'package:meta/meta.dart' as meta;

part 'cart_io.dart';

/// Money is kept in cents to avoid rounding trouble.
typedef Cents = int;

const maxItems = 1_000;
const taxRate = 0.0825, bigRate = 1.5e-3, half = .5;
const int mask = 0xFF_FF, flags = 0x0F;

/// Anything that can be priced.
///
/// See [Item.price] and [Cart.total]; prefer `Cart.add` over touching lists.
sealed class Priced {
  Cents get price;
}

/**
 * A single product line.
 * TODO: support units other than pieces.
 */
final class Item extends Priced implements Comparable<Item> {
  Item(this.name, this.price, {this.quantity = 1, required this.sku});

  final String name;
  @override
  final Cents price;
  final int quantity;
  final String sku;

  Cents get subtotal => price * quantity;

  @override
  int compareTo(Item other) => name.compareTo(other.name);

  @override
  String toString() => '$name x$quantity @ ${formatCents(price)}';
}

enum Discount {
  none(0),
  member(5),
  sale(20);

  const Discount(this.percent);
  final int percent;
}

extension on Cents {
  String get asMoney => formatCents(this);
}

String formatCents(Cents value) {
  final sign = value < 0 ? '-' : '';
  final abs = value.abs();
  return "$sign\$${abs ~/ 100}.${(abs % 100).toString().padLeft(2, '0')}";
}

mixin Observable {
  final _controller = StreamController<String>.broadcast();
  Stream<String> get changes => _controller.stream;
  void notify(String what) => _controller.add(what);
}

class Cart with Observable {
  final List<Item> _items = [];
  Discount discount = Discount.none;
  late final DateTime created = DateTime.now();

  Cents get total {
    var sum = 0;
    for (final item in _items) {
      sum += item.subtotal;
    }
    return sum - sum * discount.percent ~/ 100;
  }

  void add(Item item) {
    if (_items.length >= maxItems) {
      throw StateError('cart is full (${_items.length} items)');
    }
    _items.add(item);
    notify('added ${item.name}');
  }

  String describe(Object? value) => switch (value) {
        Item(name: var n, quantity: > 1) => 'many $n',
        Item item when item.price == 0 => 'free ${item.name}',
        null => 'nothing',
        _ => 'other',
      };

  String receipt() {
    final buffer = StringBuffer('''
Receipt for ${created.toIso8601String()}
--------------------------------
''');
    for (final item in _items..sort()) {
      buffer.writeln('${item.name.padRight(20)} ${item.subtotal.asMoney}');
    }
    buffer.write("""
Discount: ${discount.name} (${discount.percent}%)
Total:\t${total.asMoney}
""");
    return buffer.toString();
  }

  Map<String, dynamic> toJson() => {
        'items': [for (final i in _items) {'sku': i.sku, 'qty': i.quantity}],
        'discount': discount.name,
        if (discount != Discount.none) 'saved': true,
      };
}

Future<void> checkout(Cart cart) async {
  await for (final change in cart.changes.take(2)) {
    print('change: $change');
  }
  try {
    print(jsonEncode(cart.toJson()));
  } on FormatException catch (e, stack) {
    print('bad json: ${e.message}\n$stack');
    rethrow;
  } finally {
    print(r'raw $strings keep \n as written');
    print(r"""raw triple ${not interpolated}""");
  }
}

Iterable<int> countdown(int from) sync* {
  while (from > 0) {
    yield from--;
  }
}

void main(List<String> args) {
  final cart = Cart()..discount = Discount.member;
  cart.add(Item('Tea', 450, quantity: 2, sku: 'T-1'));
  cart.add(Item('Mug', 1299, sku: "M-\u{1F375}"));
  assert(cart.total > 0, 'total must be positive');
  unawaited(checkout(cart));
  print(cart.receipt());
  print(countdown(3).toList() + <int>[0x10, 1e3.toInt()]);
  dynamic unknown = identical(cart, cart) ? null : 'x';
  print(unknown ?? 'null coalesced \'quote\'');
}
