<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<!DOCTYPE xsl:stylesheet [
  <!ENTITY nbsp "&#160;">
  <!ENTITY copy "&#169;">
]>
<!--
  Renders a book catalogue as an HTML page.
  TODO: paginate long catalogues
-->
<xsl:stylesheet version="3.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:fn="http://www.w3.org/2005/xpath-functions"
    xmlns:cat="urn:example:catalog"
    exclude-result-prefixes="xs fn cat">

  <xsl:output method="html" indent="yes" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:param name="currency" as="xs:string" select="'EUR'"/>
  <xsl:param name="max-price" as="xs:decimal" select="100.0"/>
  <xsl:variable name="tax-rate" select="1.9e-1"/>
  <xsl:variable name="today" select="current-date()" as="xs:date"/>

  <xsl:key name="by-author" match="cat:book" use="cat:author"/>

  <xsl:function name="cat:gross" as="xs:decimal">
    <xsl:param name="net" as="xs:decimal"/>
    <xsl:sequence select="round($net * (1 + $tax-rate) * 100) div 100"/>
  </xsl:function>

  <xsl:template match="/">
    <html lang="{(/cat:catalog/@xml:lang, 'en')[1]}">
      <head>
        <title>Catalogue of <xsl:value-of select="count(//cat:book)"/> books</title>
        <style><![CDATA[
          td.price { text-align: right; }
        ]]></style>
      </head>
      <body>
        <xsl:apply-templates select="cat:catalog"/>
        <p class="footer">&copy; Northwind&nbsp;&amp;&nbsp;Sons, generated on <xsl:value-of select="format-date($today, '[D] [MNn] [Y]')"/></p>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="cat:catalog">
    <table id="books-{generate-id()}" data-count="{count(cat:book)}">
      <xsl:for-each select="cat:book[xs:decimal(cat:price) &lt;= $max-price]">
        <xsl:sort select="cat:title" order="ascending"/>
        <xsl:sort select="xs:decimal(cat:price)" data-type="number" order="descending"/>
        <tr class="{if (position() mod 2 = 0) then 'even' else 'odd'}">
          <td><xsl:value-of select="cat:title"/></td>
          <td><xsl:value-of select="string-join(cat:author, ', ')"/></td>
          <td class="price">
            <xsl:value-of select="format-number(cat:gross(cat:price), '#,##0.00')"/>
            <xsl:text>&nbsp;</xsl:text>
            <xsl:value-of select="$currency"/>
          </td>
        </tr>
      </xsl:for-each>
    </table>
    <xsl:call-template name="authors"/>
  </xsl:template>

  <xsl:template name="authors">
    <ul>
      <xsl:for-each-group select="//cat:book" group-by="cat:author">
        <li>
          <xsl:attribute name="title" select="current-grouping-key()"/>
          <xsl:value-of select="current-grouping-key()"/>
          <xsl:text> (</xsl:text>
          <xsl:value-of select="count(current-group())"/>
          <xsl:text>)</xsl:text>
        </li>
      </xsl:for-each-group>
    </ul>
  </xsl:template>

  <xsl:template match="cat:book[@status = 'withdrawn'] | cat:draft" priority="2">
    <xsl:message terminate="no">Skipping <xsl:value-of select="@id"/></xsl:message>
  </xsl:template>

  <xsl:template match="cat:note">
    <xsl:choose>
      <xsl:when test="empty(node())"/>
      <xsl:when test="some $w in tokenize(., '\s+') satisfies $w eq 'TODO'">
        <em class="todo"><xsl:apply-templates/></em>
      </xsl:when>
      <xsl:when test='string-length(.) gt 200 and not(ancestor::cat:summary)'>
        <xsl:value-of select='substring(., 1, 200) || "…"'/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:copy-of select="node() except comment()"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="cat:isbn">
    <xsl:analyze-string select="." regex="([0-9]{{3}})-([0-9]+)">
      <xsl:matching-substring>
        <code><xsl:value-of select="regex-group(1), regex-group(2)" separator="&#x2011;"/></code>
      </xsl:matching-substring>
      <xsl:non-matching-substring>
        <xsl:value-of select="for $c in string-to-codepoints(.) return codepoints-to-string($c)"/>
      </xsl:non-matching-substring>
    </xsl:analyze-string>
  </xsl:template>

  <xsl:template match="text()[normalize-space() = &quot;&quot;]" mode="#all"/>
  <!-- (: XPath comments live inside expressions, not here :) -->
  <!-- FIXME: a double hyphen -- may not appear in a comment -->
  <xsl:template match="cat:price" mode="debug">
    <span xsl:use-when="system-property('xsl:version') = '3.0'" class="debug">
      <xsl:value-of select="(: the raw value :) string(.) instance of xs:string"/>
    </span>
  </xsl:template>
</xsl:stylesheet>
