<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<!--- SPDX-License-Identifier: MIT
      Shelf page of the reading-list app. TODO: paginate. --->
<cfparam name="url.id" default="0" type="integer">
<cfset pageTitle = "Reading list">
<cfset count = 0>
<cfquery name="books" datasource="reading">
  SELECT title, author, pages
  FROM books
  WHERE shelf_id = <cfqueryparam value="#url.id#" cfsqltype="cf_sql_integer">
  ORDER BY title
</cfquery>
<cfscript>
  function label(n) {
    return n == 1 ? "book" : "books";
  }
  shelfName = "Novels";
</cfscript>
<!-- Rendered by the shelf page -->
<html lang="en">
<head>
  <meta charset="utf-8">
  <cfoutput><title>#shelfName# &mdash; #pageTitle#</title></cfoutput>
  <script type="text/template" id="row">
    <li>{{ title }}</li>
  </script>
</head>
<body>
<cfoutput>
  <h1 title="Shelf #url.id#">#shelfName#</h1>
  <p>#books.recordCount# #label(books.recordCount)# &amp; counting.</p>
</cfoutput>

<cfif books.recordCount EQ 0>
  <p class="hint">Nothing here yet.</p>
<cfelseif books.recordCount GT 100 AND NOT session.isPremium>
  <p class="hint">Only the first 100 books are shown.</p>
<cfelse>
  <ul id="shelf" class="shelf">
  <cfoutput query="books">
    <li class="book" data-pos="#books.currentRow#">
      <span class="title">#htmlEditFormat(title)#</span>
      <span class="author">#author# (#pages# pages)</span>
    </li>
  </cfoutput>
  </ul>
</cfif>

<cfloop from="1" to="3" index="i">
  <cfoutput><span class="star">#i#</span></cfoutput>
</cfloop>

<cftry>
  <cfinclude template="stats.cfm">
  <cfcatch type="any">
    <cfoutput><p>No statistics: #cfcatch.message#</p></cfoutput>
  </cfcatch>
</cftry>

<cfset message = 'It''s a "quoted" ##hash## and #shelfName#'>
<cfset total = count + 3.5 * 2 MOD 3>
<cfswitch expression="#shelfName#">
  <cfcase value="Novels">Fiction.</cfcase>
  <cfdefaultcase>Other.</cfdefaultcase>
</cfswitch>

<svg width="24" height="24">
  <![CDATA[ raw <data> here ]]>
</svg>
</body>
</html>
