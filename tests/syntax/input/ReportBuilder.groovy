#!/usr/bin/env groovy
// SPDX-License-Identifier: MIT
package org.example.reports

import groovy.transform.CompileStatic
import static java.lang.Math.max
import java.time.LocalDate as Day

/**
 * Builds the monthly report from a list of orders.
 * @param orders the orders to summarise
 */
@CompileStatic
class ReportBuilder {
    private final List<Map> orders = []
    static final int LIMIT = 0x7F
    static final long MASK = 0b1010_1010L
    BigDecimal rate = 1.25G
    double scale = 2.5e-3d
    float ratio = .5f

    ReportBuilder(List<Map> source) {
        orders.addAll(source)
    }

    /* Totals per customer; TODO: cache them */
    Map<String, BigDecimal> totals() {
        def result = [:]
        orders.each { order ->
            result[order.customer] = (result[order.customer] ?: 0) + order.amount
        }
        return result
    }

    String headline(String month) {
        def count = orders.size()
        "Report for ${month.toUpperCase()}: $count orders, first on ${orders[0]?.date}"
    }

    String table() {
        def rows = orders.collect { o -> "| ${o.customer} | ${o.amount} |" }.join('\n')
        """\
Customer | Amount
${rows}
Total: ${totals().values().sum()}
"""
    }

    boolean isValidCode(String code) {
        def pattern = /[A-Z]{3}-\d+\/\d{2}/
        def other = $/^C:\path\to\$$file ${code}/$
        return code ==~ pattern && !other.isEmpty()
    }

    static void main(String[] args) {
        def builder = new ReportBuilder([[customer: 'ACME', amount: 12.5, date: Day.now()]])
        for (int i = 0; i < max(args.length, 1); i++) {
            if (i % 2 == 0) continue
            println builder.headline('March')
        }
        switch (args.length) {
            case 0: println 'no arguments'; break
            case 1..3: println "a few: ${args.length}"; break
            default: throw new IllegalArgumentException('too many')
        }
        try {
            assert builder.totals() != null
        } catch (Exception e) {
            System.err.println(e.message)
        } finally {
            def text = '''Multi-line
single-quoted \t text'''
            println text.readLines().size()
        }
        def ok = true && !false
        def none = null
        while (ok) { ok = false }
    }
}
