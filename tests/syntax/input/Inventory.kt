#!/usr/bin/env kotlin
// SPDX-License-Identifier: Apache-2.0
@file:JvmName("Inventory")

package org.example.inventory

import kotlin.math.max
import java.time.LocalDate as Date

/**
 * An item on a shelf.
 *
 * @property sku the stock-keeping unit
 * @constructor creates an item with no stock
 */
data class Item(val sku: String, val name: String, var count: Int = 0)

@JvmInline
value class Sku(val raw: String)

enum class Zone { COLD, DRY, FROZEN }

sealed interface Event {
    data class Added(val item: Item) : Event
    object Cleared : Event
}

/* Block comments /* nest */ in Kotlin; FIXME: merge zones. */
abstract class Store<out T : Any>(protected val capacity: Int) {
    abstract fun all(): List<T>

    open val isEmpty: Boolean
        get() = all().isEmpty()
}

class Shelf(capacity: Int = 0x20) : Store<Item>(capacity) {
    private val items = mutableListOf<Item>()
    lateinit var label: String
    var lastChange: Long = 0L
        private set

    companion object {
        const val MAX_WEIGHT = 1_250.5
        const val MASK = 0xFF_FFu
        const val FLAGS = 0b0110
        val RATIO = 2.5e-3f + .75f + 1e3
        val BIG = 9_000_000_000L
    }

    init {
        require(capacity > 0) { "capacity must be positive, got $capacity" }
    }

    override fun all(): List<Item> = items

    operator fun get(sku: String): Item? = items.firstOrNull { it.sku == sku }

    fun add(item: Item): Boolean {
        if (items.size >= capacity) return false
        items += item
        lastChange = System.currentTimeMillis()
        return true
    }

    infix fun has(sku: String) = this[sku] != null

    suspend inline fun <reified E : Event> on(crossinline handler: (E) -> Unit) {
        TODO("events are not wired yet")
    }
}

fun describe(value: Any?): String = when (value) {
    null -> "nothing"
    is Int -> "number ${value * 2} (doubled)"
    !is String -> "something else: ${value::class.simpleName}"
    else -> "text '$value' of ${value.length} chars\n"
}

fun report(shelf: Shelf): String {
    val quote = '"'
    val tab = '\t'
    val euro = '\u20AC'
    val text = """
        |Shelf report ($quote${shelf.all().size}$quote items)
        |  total: ${shelf.all().sumOf { it.count }}$tab$euro
        |  raw "\n" stays as written""""
    return text.trimMargin()
}

fun main(args: Array<String>) {
    val shelf = Shelf(8)
    val zones = Zone.values().associateWith { zone -> zone.name.lowercase() }
    for (i in 0 until 3) {
        shelf add Item("A$i", "Widget #$i", count = i * 10)
    }
    outer@ for (item in shelf.all()) {
        for (j in 1..item.count) {
            if (j % 7 == 0) continue@outer
            if (j > 20) break@outer
        }
    }
    val first = shelf["A0"]?.name ?: "none"
    val length = first!!.length
    val weight = max(length, 3) as? Int
    listOf(1, 2, 3).forEach {
        if (it == 2) return@forEach
        println(describe(it))
    }
    val range = 0..<10
    var total = 0
    do {
        total++
    } while (total < 5 && shelf has "A1" && 5 !in listOf(total))
    try {
        check(total == 5)
    } catch (e: IllegalStateException) {
        println("failed: ${e.message}")
    } finally {
        println(report(shelf))
    }
    val today: Date? = null
    val `odd name` = true
}

// Each line below is a mistake the compiler rejects.
val leadingZero = 007
val badChar = ''
val badEscape = "bad \q escape"
// velloram: indent-width 4;
