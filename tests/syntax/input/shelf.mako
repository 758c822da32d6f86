<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
## SPDX-License-Identifier: MIT
## Shelf page of the reading-list app. TODO: paginate.
<%inherit file="/base.mako"/>
<%namespace name="forms" file="/forms.mako"/>
<%!
    import datetime

    def label(count):
        return "book" if count == 1 else "books"
%>
<%doc>
    The shelf page. It expects "shelf" and "books" in the context.
</%doc>
<!-- Rendered by the shelf view -->
<%def name="book_row(book, index)">
  <li class="book" data-pos="${index + 1}">
    <span class="title">${book.title | h}</span>
    <span class="author">${book.author.name | h, trim}</span>
  </li>
</%def>

<%block name="title">${shelf.name} &mdash; Reading list</%block>

<%block name="content">
<h1 title="${shelf.description}">${shelf.name}</h1>
<p>${len(books)} ${label(len(books))} &amp; counting.</p>
<%
    unread = [b for b in books if not b.read]
    today = datetime.date.today()
%>
% if not books:
  <p class="hint">Nothing here yet.</p>
% elif len(books) > 100:
  <p class="hint">Only the first 100 books are shown.</p>
% else:
  <ul id="shelf" class="shelf">
  % for i, book in enumerate(books):
    ${book_row(book, i)}
  % endfor
  </ul>
% endif

% for year in range(today.year - 2, today.year + 1):
  <span class="year">${year}</span>
% endfor
% while False:
% endwhile

${forms.input("title", placeholder="Title")}
<%text>
  ${this is not evaluated} and <% neither is this %>
</%text>

<script type="text/template" id="row">
  <li>{{ title }}</li>
</script>
<svg width="24" height="24">
  <![CDATA[ raw <data> here ]]>
</svg>
<p>Unread: ${len(unread)}; written %% as a literal percent.</p>
</%block>
