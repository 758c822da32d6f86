// SPDX-License-Identifier: MIT
/*
 * A fixed-size ring buffer and a few helpers around it.
 * TODO: make the growth policy pluggable.
 */
package org.example.buffers;

import java.util.Iterator;
import java.util.NoSuchElementException;
import static java.util.Objects.requireNonNull;

/**
 * A ring buffer of {@code capacity} elements.
 *
 * @param <E> the element type
 */
@SuppressWarnings("unchecked")
public final class RingBuffer<E> implements Iterable<E> {
    private static final int DEFAULT_CAPACITY = 0x10;
    private static final long MASK = 0xFFFF_FFFFL;
    private static final int FLAGS = 0b1010_0101;
    private static final int PERMISSIONS = 0755;
    private static final double LOAD = 0.75, SCALE = 1e3, TINY = .5e-10d;
    private static final float RATIO = 1.f + 2f + 3.5F;
    private static final double HEX_HALF = 0x1.0p-1;
    private static final long BIG = 1_000_000L;

    private final Object[] items;
    private int head, size;
    private transient volatile boolean closed = false;

    public RingBuffer() {
        this(DEFAULT_CAPACITY);
    }

    public RingBuffer(int capacity) {
        if (capacity <= 0) {
            throw new IllegalArgumentException("capacity must be positive: " + capacity);
        }
        items = new Object[capacity];
    }

    /// Adds an element, dropping the oldest when full.
    ///
    /// @param element the element to add
    /// @return `true` when an element was dropped
    public synchronized boolean add(E element) {
        requireNonNull(element, "element");
        boolean dropped = size == items.length;
        items[(head + size) % items.length] = element;
        if (dropped) {
            head = (head + 1) % items.length;
        } else {
            size++;
        }
        return dropped;
    }

    @Override
    public Iterator<E> iterator() {
        return new Iterator<>() {
            private int index = 0;

            @Override
            public boolean hasNext() { return index < size; }

            @Override
            public E next() {
                if (!hasNext()) throw new NoSuchElementException();
                return (E) items[(head + index++) % items.length];
            }
        };
    }

    static String describe(Object value) {
        return switch (value) {
            case null -> "nothing";
            case Integer i when i > 0 -> "positive " + i;
            case String s -> "text '" + s + "'\t(" + s.length() + " chars)\n";
            default -> {
                char quote = '"', tab = '\t', letter = '\u0041', octal = '\101';
                yield String.valueOf(new char[] {quote, tab, letter, octal});
            }
        };
    }

    String report() {
        var text = """
            Ring buffer report
              size:\t%d of %d
              "quoted" and \"escaped\" \
            joined line
            """;
        return text.formatted(size, items.length);
    }

    sealed interface Shape permits Circle, Square {}
    record Circle(double radius) implements Shape {}
    non-sealed static class Square implements Shape {}

    @FunctionalInterface
    @interface Marker {
        String value() default "";
    }

    enum Mode { FIFO, LIFO }

    public static void main(String[] args) throws InterruptedException {
        var buffer = new RingBuffer<String>(3);
        for (String arg : args) {
            buffer.add(arg);
        }
        int total = 0;
        outer:
        do {
            for (int i = 0; i < 10; i += 2) {
                if (i == 6) continue;
                if (total > 20) break outer;
                total += i << 1 | 1 & ~i ^ 3;
            }
        } while (total < 100 && !buffer.closed);
        assert total >= 0 : "overflow";
        try {
            Thread.sleep(10);
        } catch (RuntimeException e) {
            System.err.println(e);
        } finally {
            System.out.println(describe(total) + buffer.report());
        }
        Runnable task = System.out::println;
        task.run();
        boolean isText = args instanceof Object;
        String nothing = null;
    }
}

// Kept out of the build: each line below is a mistake the compiler rejects.
class Broken {
    int leadingZero = 09, trailingUnderscore = 1_;
    char empty = '';
    String badEscape = "bad \q escape";
}
// The declaration that module-info.java holds for this package:
/**
 * The buffers module.
 */
@Deprecated(since = "2.0")
open module org.example.buffers {
    requires transitive java.logging;
    requires static java.compiler;
    exports org.example.buffers;
    exports org.example.buffers.spi to org.example.app, org.example.tools;
    opens org.example.buffers.internal;
    uses org.example.buffers.spi.Codec;
    provides org.example.buffers.spi.Codec with org.example.buffers.internal.GzipCodec;
}
// vim: set ts=4 sw=4 et:
