<?xml version="1.0" encoding="UTF-8"?>
<%@ page contentType="text/html; charset=UTF-8" pageEncoding="UTF-8" %>
<%@ taglib prefix="c" uri="jakarta.tags.core" %>
<%@ include file="/WEB-INF/jspf/header.jspf" %>
<%-- SPDX-License-Identifier: MIT
     Book list of the reading-list app. FIXME: escape the shelf name. --%>
<!DOCTYPE html>
<%!
    private static final int MAX_BOOKS = 100;

    private String label(int count) {
        return count == 1 ? "book" : "books";
    }
%>
<%
    java.util.List<String> books = (java.util.List<String>) request.getAttribute("books");
    int count = books == null ? 0 : books.size();
%>
<!-- Rendered by BookListServlet -->
<html lang="${pageContext.request.locale.language}">
<head>
  <meta charset="utf-8">
  <title>${shelf.name} &mdash; Reading list</title>
  <script type="text/template" id="row">
    <li>{{ title }}</li>
  </script>
</head>
<body>
  <h1>${fn:escapeXml(shelf.name)}</h1>
  <p><%= count %> <%= label(count) %> &amp; counting.</p>

  <c:choose>
    <c:when test="${empty books}">
      <p class="hint">Nothing here yet.</p>
    </c:when>
    <c:otherwise>
      <ul id="shelf" class="shelf">
        <c:forEach var="book" items="${books}" varStatus="status">
          <li class="book" data-pos="${status.index + 1}">
            <c:out value="${book.title}"/>
            <c:if test="${book.pages gt 500 and not book.read}">
              <span class="badge">long</span>
            </c:if>
          </li>
        </c:forEach>
      </ul>
    </c:otherwise>
  </c:choose>

  <jsp:include page="/WEB-INF/jspf/stats.jsp">
    <jsp:param name="shelf" value="${shelf.id}"/>
  </jsp:include>
  <jsp:useBean id="now" class="java.util.Date" />

  <form action="${pageContext.request.contextPath}/books" method="post">
    <input type="text" name="title" required placeholder='Title'>
    <input type="hidden" name="token" value="#{csrf.token}">
    <button type="submit">Add</button>
  </form>

  <p>Showing at most <%= MAX_BOOKS %> of ${count} books; rating ${shelf.rating * 2.5 div 1}.</p>
  <p>${param.q eq 'all' ? "everything" : 'filtered'} ${null}</p>

  <svg width="24" height="24">
    <![CDATA[ raw <data> here ]]>
  </svg>
</body>
</html>
