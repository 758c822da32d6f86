<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
{{!-- SPDX-License-Identifier: MIT
      Shelf page, rendered on the server and again in the browser.
      TODO: split the form into its own partial. --}}
<?php /* Server side: the page shell and the user come from PHP. */ ?>
<html lang="<?= $lang ?>">
<head>
  <meta charset="utf-8">
  <title>{{shelf.name}} &mdash; Reading list</title>
  {{> head-links}}
  <!-- Accent colour of the shelf -->
  <style>
    .shelf { border-color: <?= $shelf->accent ?>; }
  </style>
  <script>
    window.shelfId = <?= (int) $shelf->id ?>;
  </script>
  <script type="text/template" id="row">
    <li>{{title}}</li>
  </script>
</head>
<body class="{{#if user.darkMode}}dark{{else}}light{{/if}}">
  {{! A short comment: the header is shared with the account pages. }}
  {{> (whichHeader) title=shelf.name}}

  <main>
    <h1 title="{{shelf.description}}">{{shelf.name}}</h1>
    <p>{{{shelf.introHtml}}}</p>

    {{#if books.length}}
      <ul id="shelf" class="shelf">
        {{#each books as |book index|}}
          <li class="book" data-pos='{{index}}'>
            <span class="title">{{book.title}}</span>
            <span class="author">{{book.author.name}}</span>
            {{#if @first}}<em>newest</em>{{/if}}
            {{#unless book.read}}<span class="badge">unread</span>{{/unless}}
            <a href="{{../shelfUrl}}/{{book.id}}">Details</a>
          </li>
        {{/each}}
      </ul>
    {{else}}
      <p class="hint">Nothing here yet &amp; that is fine.</p>
    {{/if}}

    {{#with shelf.owner}}
      <p>Kept by {{name}} since {{formatDate since "YYYY-MM-DD"}}.</p>
    {{/with}}

    {{^books}}
      <p>Mustache inverted section: still no books.</p>
    {{/books}}

    {{#each (sortBy books "year") limit=3 reverse=true}}
      <span>{{this.year}} &#8211; {{lookup ../titles @index}}</span>
    {{/each}}

    <p>{{t 'shelf.count' count=books.length}} {{rating 4.5}} {{@root.site.name}}</p>
    <p>{{~ user.name ~}}, you have {{ user.unread }} unread books. {{& user.motto}}</p>
    <?php if ($debug): ?><p class="debug">Rendered in <?= round($ms, 1) ?> ms</p><?php endif; ?>
    {{log "rendered shelf" shelf.id level="debug"}}
    {{#> card-layout title='Stats'}}
      <p>Fallback content when the partial is missing.</p>
    {{/card-layout}}

    {{{{raw}}}}
      {{this is not a tag}} and is shown as written
    {{{{/raw}}}}

    <form action="/shelves/{{shelf.id}}/books" method="post">
      <input type="text" name="title" required placeholder="Title">
      <input type="hidden" name="csrf" value="{{csrfToken}}">
      <button type="submit" {{#unless user}}disabled{{/unless}}>Add</button>
    </form>

    <svg width="24" height="24">
      <![CDATA[ raw <data> here ]]>
    </svg>
    {{=<% %>=}}
  </main>
  {{> footer year=null}}
</body>
</html>
