<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<#-- SPDX-License-Identifier: MIT
     Shelf page of the reading-list app. TODO: paginate. -->
<#ftl output_format="HTML" strip_whitespace=true>
<#import "/lib/forms.ftl" as forms>
<#include "/parts/header.ftlh">
<#assign count = books?size>
<#assign title = shelf.name!"Untitled">
<!-- Rendered by ShelfController -->
<html lang="${locale.language}">
<head>
  <meta charset="utf-8">
  <title>${title} &mdash; Reading list</title>
  <script type="text/template" id="row">
    <li>{{ title }}</li>
  </script>
</head>
<body>
<h1 title="${shelf.description!''}">${shelf.name?upper_case}</h1>
<p>${count} ${(count == 1)?then('book', 'books')} &amp; counting.</p>

<#if books?has_content>
  <ul id="shelf" class="shelf">
  <#list books as book>
    <li class="book" data-pos="${book?counter}">
      <span class="title">${book.title}</span>
      <#if book.pages gt 500 && !book.read>
        <span class="badge">long</span>
      </#if>
    </li>
  <#sep>, </#sep>
  </#list>
  </ul>
<#elseif shelf.locked>
  <p class="hint">This shelf is locked.</p>
<#else>
  <p class="hint">Nothing here yet.</p>
</#if>

<#macro badge label colour="gray">
  <span class="badge" style="color: ${colour}">${label}</span>
</#macro>
<@badge label="New" colour="green"/>
<@forms.input name="title" placeholder="Title">
  <#nested>
</@forms.input>

<#function stars n>
  <#return "★"?left_pad(n, "★")>
</#function>
<p>Rating: ${stars(4)} (${shelf.rating?string["0.#"]}), ${"Owner: ${shelf.owner}"}</p>
<p>Path: ${r"C:\shelves"} and ${'it\'s'} ${3.5}</p>

<#switch shelf.kind>
  <#case "private">Only you can see this shelf.<#break>
  <#default>Public shelf.
</#switch>

<#attempt>
  ${shelf.stats.pages}
<#recover>
  No statistics yet.
</#attempt>

<#noparse>
  ${kept as written} <#if> too
</#noparse>

<svg width="24" height="24">
  <![CDATA[ raw <data> here ]]>
</svg>
</body>
</html>
