// SPDX-License-Identifier: MIT
<?php /* Served by the asset controller with the user's settings. */ ?>
const API_BASE = "<?= htmlspecialchars($apiBase, ENT_QUOTES) ?>";
const CURRENT_USER = <?php echo json_encode($user); ?>;
/// <reference types="node" />

import type { Readable } from "node:stream";
import { EventEmitter } from 'node:events';
export type { Readable };

/** Where an order is in its life. */
export enum Status {
  Pending = 'pending',
  Shipped = 'shipped',
  Cancelled = 0x10,
}

const enum Priority { Low = 1, High = 1_0 }

export interface Item {
  readonly sku: string;
  name: string;
  price: number;
  tags?: string[];
  [key: string]: unknown;
}

interface Order<T extends Item = Item> extends Iterable<T> {
  id: bigint;
  items: ReadonlyArray<T>;
  status: Status;
  placed: Date | null;
}

type Money = number & { readonly __brand: unique symbol };
type Handler<E> = (event: E, ...rest: any[]) => void | Promise<void>;
type Keys = keyof Order;
type ElementOf<A> = A extends readonly (infer U)[] ? U : never;
type Mutable<T> = { -readonly [P in keyof T]: T[P] };
type Summary = Pick<Item, 'sku' | 'price'> & Partial<Record<string, boolean>>;

declare global {
  interface Window { shop?: Shop }
}

declare module "legacy-cart" {
  export function total(items: object[]): number;
}

namespace Tax {
  export const RATE = 0.19;
  export function apply(amount: number): Money {
    return (amount * (1 + RATE)) as Money;
  }
}

function isItem(value: unknown): value is Item {
  return typeof value === 'object' && value !== null && 'sku' in value;
}

function assertPositive(n: number): asserts n {
  if (n <= 0) throw new RangeError(`expected a positive number, got ${n}`);
}

function sealed(constructor: Function): void {
  Object.seal(constructor);
  Object.seal(constructor.prototype);
}

@sealed
export abstract class Shop extends EventEmitter implements AsyncIterable<Order> {
  private static instances = 0;
  protected readonly orders = new Map<bigint, Order>();
  #nextId: bigint = 1n;
  declare readonly region: string;

  public constructor(public name: string, private currency = "EUR") {
    super();
    Shop.instances++;
  }

  abstract ship(order: Order): Promise<boolean>;

  override emit(event: string | symbol, ...args: unknown[]): boolean {
    return super.emit(event, ...args);
  }

  place(items: Item[], status = Status.Pending): Order {
    const order: Order = {
      id: this.#nextId++,
      items,
      status,
      placed: new Date(),
      [Symbol.iterator]: () => items[Symbol.iterator](),
    };
    this.orders.set(order.id, order);
    this.emit('placed', order);
    return order;
  }

  total(order: Order): Money {
    const sum = order.items.reduce((acc, it) => acc + it.price, 0);
    assertPositive(sum);
    return Tax.apply(sum);
  }

  get count(): number {
    return this.orders.size;
  }

  async *[Symbol.asyncIterator](): AsyncIterator<Order> {
    for (const order of this.orders.values()) {
      yield order;
    }
  }
}

const defaults = {
  currency: 'EUR',
  pageSize: 25,
} satisfies Record<string, string | number>;

const pattern = /^(?<sku>[A-Z]{3})-(\d+)$/;
const ratio = 3 / 4;
let maybe: string | undefined;
const length = maybe!.length ?? 0;
const handlers: Handler<Order>[] = [];

export default function summarize<T extends Item>(items: T[]): Summary[] {
  // TODO: group by tag once tags are mandatory
  return items
    .filter((item): item is T => isItem(item))
    .map(({ sku, price }) => ({ sku, price }) as Summary);
}
<?php if ($debug): ?>
console.debug('assets ready', API_BASE);
<?php endif; ?>
