// SPDX-License-Identifier: MIT
/*
 * The reporting application; TODO: split the exporters out.
 */
import org.example.reports.spi.Exporter;

/**
 * Reports, their exporters and the web front end.
 * @since 2.0
 */
@SuppressWarnings("module")
@Deprecated(since = "3", forRemoval = false)
@org.example.meta.Owner("Team \"Reports\"")
open module org.example.reports {
    requires java.base;
    requires transitive java.sql;
    requires static org.jetbrains.annotations;
    requires java.net.http;
    requires java.logging;
    requires java.xml;
    requires jdk.httpserver;
    // Optional at run time: only the PDF exporter needs it.
    requires static org.apache.pdfbox;
    requires transitive org.example.common;
    requires com.fasterxml.jackson.databind;
    requires com.fasterxml.jackson.core;

    exports org.example.reports.api;
    exports org.example.reports.model to org.example.web, org.example.cli;
    exports org.example.reports.spi;
    exports org.example.reports.query
        to org.example.web,
           org.example.cli,
           org.example.batch;
    /* The event types are public API from 3.0 on. */
    exports org.example.reports.events;

    opens org.example.reports.internal;
    opens org.example.reports.templates to com.fasterxml.jackson.databind;
    opens org.example.reports.model to com.fasterxml.jackson.databind, org.example.web;
    opens org.example.reports.i18n;

    // Services the application looks up at run time.
    uses Exporter;
    uses org.example.common.spi.HealthCheck;
    uses java.sql.Driver;
    uses org.example.reports.spi.Formatter;

    provides Exporter with
        org.example.reports.csv.CsvExporter,
        org.example.reports.pdf.PdfExporter;
    provides org.example.reports.spi.Formatter
        with org.example.reports.text.PlainFormatter;
    provides org.example.common.spi.HealthCheck
        with org.example.reports.health.DatabaseCheck,
             org.example.reports.health.StorageCheck;
    provides java.lang.System.LoggerFinder
        with org.example.reports.logging.ReportLoggerFinder;
    // FIXME: the HTML exporter still reads templates reflectively.
    provides Exporter with org.example.reports.html.HtmlExporter;
}
