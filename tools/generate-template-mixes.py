#!/usr/bin/env python3
"""Writes the template mixes: a host language with PHP blocks or template tags
anywhere in it, derived from the host's own definition.

Rerun it (from anywhere: `python3 tools/generate-template-mixes.py`) and commit
its output whenever css.xml, html.xml, javascript.xml, typescript.xml or
javascript-react-jsx.xml change, or the Mustache and Django tag rules kept in
this script change. The PHP and Twig tag languages themselves live in
php-php.xml and twig-twig.xml and are reached by "##", so changes there need
no rerun.

Every context of the host gets, as its first rules, the rules that open a
PHP block or a template tag; references to other hosts that have a mix of the
same kind are redirected to that mix, so that a <style> element of a Twig page
is CSS/Twig and TypeScript/PHP builds on JavaScript/PHP. The host's text is
copied otherwise unchanged, comments included.
"""

import re
import sys
from pathlib import Path

SYNTAX = Path(__file__).resolve().parent.parent / "data" / "syntax"

# Rules put at the top of every host context.
PHP_RULES = """\
        <StringDetect String="&lt;?php" insensitive="true" attribute="PHP Tag" context="##PHP/PHP"/>
        <StringDetect String="&lt;?=" attribute="PHP Tag" context="##PHP/PHP"/>
"""
PHP_ITEMS = """\
      <itemData name="PHP Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
"""
# Twig/Twig consumes the opening delimiter itself, so no format is needed here.
TWIG_RULES = """\
        <Detect2Chars char="{" char1="{" lookAhead="1" context="Tag##Twig/Twig"/>
        <Detect2Chars char="{" char1="%" lookAhead="1" context="Tag##Twig/Twig"/>
        <Detect2Chars char="{" char1="#" lookAhead="1" context="Tag##Twig/Twig"/>
"""

MUSTACHE_RULES = """\
        <Detect2Chars char="{" char1="{" lookAhead="1" context="Mustache Open"/>
"""
MUSTACHE_CONTEXTS = """
      <!-- Mustache and Handlebars tags; entered by lookahead on "{{". -->
      <context name="Mustache Open" attribute="Normal Text" lineEndContext="#pop" fallthroughContext="#pop">
        <RegExpr String="\\{\\{~?!--" attribute="Mustache Comment" context="#pop!Mustache Long Comment" beginRegion="mustache comment"/>
        <RegExpr String="\\{\\{~?!" attribute="Mustache Comment" context="#pop!Mustache Comment"/>
        <StringDetect String="{{{{" attribute="Mustache Tag" context="#pop!Mustache Raw Open"/>
        <RegExpr String="\\{\\{\\{~?" attribute="Mustache Tag" context="#pop!Mustache Triple"/>
        <RegExpr String="\\{\\{~?[#]&gt;?\\s*\\*?" attribute="Mustache Tag" context="#pop!Mustache Section Name" beginRegion="mustache section"/>
        <RegExpr String="\\{\\{~?\\^(?=\\s*[^\\s}~])" attribute="Mustache Tag" context="#pop!Mustache Section Name" beginRegion="mustache section"/>
        <RegExpr String="\\{\\{~?/" attribute="Mustache Tag" context="#pop!Mustache Section Name" endRegion="mustache section"/>
        <RegExpr String="\\{\\{~?&gt;" attribute="Mustache Tag" context="#pop!Mustache Partial"/>
        <RegExpr String="\\{\\{=.*=\\}\\}" attribute="Mustache Tag" context="#pop"/>
        <RegExpr String="\\{\\{~?&amp;?" attribute="Mustache Tag" context="#pop!Mustache Expression"/>
      </context>
      <context name="Mustache Section Name" attribute="Normal Text" lineEndContext="#stay" fallthroughContext="#pop!Mustache Expression">
        <DetectSpaces/>
        <keyword String="mustache helpers" attribute="Mustache Helper" context="#pop!Mustache Expression"/>
        <RegExpr String="[^\\s}~()=|]+" attribute="Mustache Section" context="#pop!Mustache Expression"/>
      </context>
      <context name="Mustache Partial" attribute="Normal Text" lineEndContext="#stay" fallthroughContext="#pop!Mustache Expression">
        <DetectSpaces/>
        <RegExpr String="[^\\s}~()=|]+" attribute="Mustache Partial" context="#pop!Mustache Expression"/>
      </context>
      <context name="Mustache Expression" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="~?\\}\\}" attribute="Mustache Tag" context="#pop"/>
        <IncludeRules context="Mustache Code"/>
      </context>
      <context name="Mustache Triple" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="~?\\}\\}\\}" attribute="Mustache Tag" context="#pop"/>
        <IncludeRules context="Mustache Code"/>
      </context>
      <context name="Mustache Code" attribute="Normal Text">
        <DetectSpaces/>
        <keyword String="mustache helpers" attribute="Mustache Helper"/>
        <keyword String="mustache constants" attribute="Mustache Constant"/>
        <RegExpr String="@[A-Za-z_]\\w*" attribute="Mustache Data Variable"/>
        <RegExpr String="[A-Za-z_][\\w-]*(?==)" attribute="Mustache Hash Key"/>
        <DetectChar char="&quot;" attribute="Mustache String" context="Mustache String DQ"/>
        <DetectChar char="'" attribute="Mustache String" context="Mustache String SQ"/>
        <RegExpr String="-?\\d+(?:\\.\\d+)?(?![\\w.])" attribute="Mustache Number"/>
        <DetectChar char="(" attribute="Mustache Operator" context="Mustache Subexpression"/>
        <DetectChar char="|" attribute="Mustache Operator" context="Mustache Block Params"/>
        <StringDetect String="../" attribute="Mustache Operator"/>
        <AnyChar String="=./" attribute="Mustache Operator"/>
        <RegExpr String="[^\\s}~()=|&quot;'./@]+" attribute="Mustache Variable"/>
      </context>
      <context name="Mustache Subexpression" attribute="Normal Text" lineEndContext="#stay">
        <DetectChar char=")" attribute="Mustache Operator" context="#pop"/>
        <IncludeRules context="Mustache Code"/>
      </context>
      <context name="Mustache Block Params" attribute="Mustache Variable" lineEndContext="#stay">
        <DetectChar char="|" attribute="Mustache Operator" context="#pop"/>
      </context>
      <context name="Mustache String DQ" attribute="Mustache String" lineEndContext="#stay">
        <DetectChar char="&quot;" attribute="Mustache String" context="#pop"/>
      </context>
      <context name="Mustache String SQ" attribute="Mustache String" lineEndContext="#stay">
        <DetectChar char="'" attribute="Mustache String" context="#pop"/>
      </context>
      <context name="Mustache Comment" attribute="Mustache Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="~?\\}\\}" attribute="Mustache Comment" context="#pop"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Mustache Long Comment" attribute="Mustache Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="--~?\\}\\}" attribute="Mustache Comment" context="#pop" endRegion="mustache comment"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <!-- {{{{raw}}}} ... {{{{/raw}}}}: the content is not read as tags. -->
      <context name="Mustache Raw Open" attribute="Mustache Section" lineEndContext="#stay">
        <StringDetect String="}}}}" attribute="Mustache Tag" context="#pop!Mustache Raw" beginRegion="mustache raw"/>
      </context>
      <context name="Mustache Raw" attribute="Mustache Raw" lineEndContext="#stay">
        <RegExpr String="\\{\\{\\{\\{/[^}]*\\}\\}\\}\\}" attribute="Mustache Tag" context="#pop" endRegion="mustache raw"/>
      </context>
"""
MUSTACHE_LISTS = """\
    <list name="mustache helpers">
      <item>if</item>
      <item>unless</item>
      <item>each</item>
      <item>with</item>
      <item>else</item>
      <item>lookup</item>
      <item>log</item>
      <item>let</item>
      <item>as</item>
    </list>
    <list name="mustache constants">
      <item>this</item>
      <item>true</item>
      <item>false</item>
      <item>null</item>
      <item>undefined</item>
    </list>
"""
MUSTACHE_ITEMS = """\
      <itemData name="Mustache Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="Mustache Section" defStyleNum="dsControlFlow" spellChecking="false"/>
      <itemData name="Mustache Helper" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="Mustache Partial" defStyleNum="dsImport" spellChecking="false"/>
      <itemData name="Mustache Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="Mustache Data Variable" defStyleNum="dsVariable" bold="1" spellChecking="false"/>
      <itemData name="Mustache Hash Key" defStyleNum="dsAttribute" spellChecking="false"/>
      <itemData name="Mustache Constant" defStyleNum="dsConstant" spellChecking="false"/>
      <itemData name="Mustache String" defStyleNum="dsString"/>
      <itemData name="Mustache Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="Mustache Operator" defStyleNum="dsOperator" spellChecking="false"/>
      <itemData name="Mustache Comment" defStyleNum="dsComment"/>
      <itemData name="Mustache Raw" defStyleNum="dsVerbatimString" spellChecking="false"/>
"""

DJANGO_RULES = """\
        <Detect2Chars char="{" char1="{" lookAhead="1" context="Django Open"/>
        <Detect2Chars char="{" char1="%" lookAhead="1" context="Django Open"/>
        <Detect2Chars char="{" char1="#" lookAhead="1" context="Django Open"/>
"""
DJANGO_CONTEXTS = """
      <!-- Django template tags; entered by lookahead on "{{", "{%" or "{#". -->
      <context name="Django Open" attribute="Normal Text" lineEndContext="#pop" fallthroughContext="#pop">
        <Detect2Chars char="{" char1="#" attribute="Django Comment" context="#pop!Django Comment"/>
        <RegExpr String="\\{%\\s*comment\\b[^%]*%\\}" attribute="Django Comment" context="#pop!Django Block Comment" beginRegion="django comment"/>
        <RegExpr String="\\{%\\s*verbatim\\b[^%]*%\\}" attribute="Django Tag" context="#pop!Django Verbatim" beginRegion="django verbatim"/>
        <Detect2Chars char="{" char1="%" attribute="Django Tag" context="#pop!Django Tag Name"/>
        <Detect2Chars char="{" char1="{" attribute="Django Tag" context="#pop!Django Variable Tag"/>
      </context>
      <context name="Django Tag Name" attribute="Normal Text" lineEndContext="#stay" fallthroughContext="#pop!Django Statement">
        <DetectSpaces/>
        <keyword String="django block tags" attribute="Django Statement" context="#pop!Django Statement" beginRegion="django block"/>
        <keyword String="django end tags" attribute="Django Statement" context="#pop!Django Statement" endRegion="django block"/>
        <RegExpr String="[A-Za-z_]\\w*" attribute="Django Statement" context="#pop!Django Statement"/>
      </context>
      <context name="Django Statement" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="%" char1="}" attribute="Django Tag" context="#pop"/>
        <IncludeRules context="Django Code"/>
      </context>
      <context name="Django Variable Tag" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="}" char1="}" attribute="Django Tag" context="#pop"/>
        <IncludeRules context="Django Code"/>
      </context>
      <context name="Django Code" attribute="Normal Text">
        <DetectSpaces/>
        <keyword String="django operators" attribute="Django Operator Word"/>
        <keyword String="django constants" attribute="Django Constant"/>
        <DetectIdentifier attribute="Django Variable"/>
        <DetectChar char="|" attribute="Django Operator" context="Django Filter"/>
        <DetectChar char="&quot;" attribute="Django String" context="Django String DQ"/>
        <DetectChar char="'" attribute="Django String" context="Django String SQ"/>
        <RegExpr String="-?\\d+(?:\\.\\d+)?(?![\\w.])" attribute="Django Number"/>
        <AnyChar String=".:=&lt;&gt;!,()" attribute="Django Operator"/>
      </context>
      <context name="Django Filter" attribute="Normal Text" lineEndContext="#pop" fallthroughContext="#pop">
        <RegExpr String="[A-Za-z_]\\w*" attribute="Django Filter" context="#pop"/>
      </context>
      <context name="Django String DQ" attribute="Django String" lineEndContext="#pop">
        <DetectChar char="&quot;" attribute="Django String" context="#pop"/>
      </context>
      <context name="Django String SQ" attribute="Django String" lineEndContext="#pop">
        <DetectChar char="'" attribute="Django String" context="#pop"/>
      </context>
      <context name="Django Comment" attribute="Django Comment" lineEndContext="#pop">
        <DetectSpaces/>
        <Detect2Chars char="#" char1="}" attribute="Django Comment" context="#pop"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Django Block Comment" attribute="Django Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="\\{%\\s*endcomment\\s*%\\}" attribute="Django Comment" context="#pop" endRegion="django comment"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Django Verbatim" attribute="Django Verbatim" lineEndContext="#stay">
        <RegExpr String="\\{%\\s*endverbatim\\b[^%]*%\\}" attribute="Django Tag" context="#pop" endRegion="django verbatim"/>
      </context>
"""
DJANGO_LISTS = """\
    <list name="django block tags">
      <item>autoescape</item>
      <item>block</item>
      <item>blocktrans</item>
      <item>blocktranslate</item>
      <item>filter</item>
      <item>for</item>
      <item>if</item>
      <item>ifchanged</item>
      <item>ifequal</item>
      <item>ifnotequal</item>
      <item>spaceless</item>
      <item>with</item>
    </list>
    <list name="django end tags">
      <item>endautoescape</item>
      <item>endblock</item>
      <item>endblocktrans</item>
      <item>endblocktranslate</item>
      <item>endfilter</item>
      <item>endfor</item>
      <item>endif</item>
      <item>endifchanged</item>
      <item>endifequal</item>
      <item>endifnotequal</item>
      <item>endspaceless</item>
      <item>endwith</item>
    </list>
    <list name="django operators">
      <item>and</item>
      <item>or</item>
      <item>not</item>
      <item>in</item>
      <item>is</item>
      <item>as</item>
      <item>with</item>
      <item>only</item>
      <item>reversed</item>
      <item>silent</item>
      <item>by</item>
      <item>on</item>
      <item>off</item>
      <item>asvar</item>
      <item>noop</item>
      <item>context</item>
      <item>count</item>
      <item>plural</item>
      <item>trimmed</item>
    </list>
    <list name="django constants">
      <item>True</item>
      <item>False</item>
      <item>None</item>
      <item>forloop</item>
      <item>block</item>
    </list>
"""
DJANGO_ITEMS = """\
      <itemData name="Django Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="Django Statement" defStyleNum="dsControlFlow" spellChecking="false"/>
      <itemData name="Django Operator Word" defStyleNum="dsKeyword" spellChecking="false"/>
      <itemData name="Django Operator" defStyleNum="dsOperator" spellChecking="false"/>
      <itemData name="Django Constant" defStyleNum="dsConstant" spellChecking="false"/>
      <itemData name="Django Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="Django Filter" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="Django String" defStyleNum="dsString"/>
      <itemData name="Django Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="Django Comment" defStyleNum="dsComment"/>
      <itemData name="Django Verbatim" defStyleNum="dsVerbatimString" spellChecking="false"/>
"""

PHP = dict(rules=PHP_RULES, items=PHP_ITEMS, what="PHP blocks")
TWIG = dict(rules=TWIG_RULES, what="Twig tags")
MUSTACHE = dict(rules=MUSTACHE_RULES, items=MUSTACHE_ITEMS, lists=MUSTACHE_LISTS,
                contexts=MUSTACHE_CONTEXTS, what="Mustache and Handlebars tags")
DJANGO = dict(rules=DJANGO_RULES, items=DJANGO_ITEMS, lists=DJANGO_LISTS,
              contexts=DJANGO_CONTEXTS, what="Django template tags")

# (output, base, tags, header). The header replaces the base's; "renames" maps
# definitions the base reaches by "##" to their mix. Order matters where one
# mix is the base of another.
MIXES = [
    ("css-php.xml", "css.xml", PHP, dict(
        name="CSS/PHP", section="Markup", extensions="*.css.php",
        mimetype="text/x-css-php", priority="1")),
    ("css-twig.xml", "css.xml", TWIG, dict(
        name="CSS/Twig", section="Markup", extensions="*.css.twig",
        mimetype="text/x-css-twig", priority="1")),
    ("javascript-php.xml", "javascript.xml", PHP, dict(
        name="JavaScript/PHP", section="Scripts", extensions="*.js.php;*.mjs.php",
        mimetype="text/x-javascript-php", priority="1")),
    ("javascript-twig.xml", "javascript.xml", TWIG, dict(
        name="JavaScript/Twig", section="Scripts", extensions="*.js.twig",
        mimetype="text/x-javascript-twig", priority="1")),
    ("typescript-php.xml", "typescript.xml", PHP, dict(
        name="TypeScript/PHP", section="Scripts", extensions="*.ts.php",
        mimetype="text/x-typescript-php", priority="1",
        renames={"JavaScript": "JavaScript/PHP"})),
    ("typescript-twig.xml", "typescript.xml", TWIG, dict(
        name="TypeScript/Twig", section="Scripts", extensions="*.ts.twig",
        mimetype="text/x-typescript-twig", priority="1",
        renames={"JavaScript": "JavaScript/Twig"})),
    ("javascript-react-jsx-php.xml", "javascript-react-jsx.xml", PHP, dict(
        name="JavaScript React (JSX)/PHP", section="Scripts", extensions="*.jsx.php",
        mimetype="text/x-jsx-php", priority="1",
        renames={"JavaScript": "JavaScript/PHP"})),
    ("javascript-react-jsx-twig.xml", "javascript-react-jsx.xml", TWIG, dict(
        name="JavaScript React (JSX)/Twig", section="Scripts", extensions="*.jsx.twig",
        mimetype="text/x-jsx-twig", priority="1",
        renames={"JavaScript": "JavaScript/Twig"})),
    ("twig-html.xml", "html.xml", TWIG, dict(
        name="Twig (HTML)", section="Markup", extensions="*.twig;*.html.twig;*.htm.twig",
        mimetype="text/x-twig", alternativeNames="twig",
        renames={"CSS": "CSS/Twig", "JavaScript": "JavaScript/Twig"})),
    ("mustache-handlebars-html.xml", "html.xml", MUSTACHE, dict(
        name="Mustache/Handlebars (HTML)", section="Markup",
        extensions="*.mustache;*.handlebars;*.hbs;*.ractive;*.hogan;*.hulk;*.html.mst;*.mst",
        mimetype="text/x-mustache;text/x-handlebars-template;text/x-handlebars",
        alternativeNames="mustache;handlebars;hbs")),
    ("mustache-handlebars-html-php.xml", "mustache-handlebars-html.xml", PHP, dict(
        name="Mustache/Handlebars (HTML)/PHP", section="Markup",
        extensions="*.mustache.php;*.hbs.php;*.handlebars.php",
        mimetype="text/x-mustache-php", priority="1",
        renames={"CSS": "CSS/PHP", "JavaScript": "JavaScript/PHP"})),
    ("django-html-template.xml", "html.xml", DJANGO, dict(
        name="Django HTML Template", section="Markup",
        extensions="*.djhtml;*.django;*.jinja;*.jinja2;*.j2",
        mimetype="text/x-django-html-template",
        alternativeNames="django;htmldjango;jinja;jinja2")),
]

HEADER_KEYS = ["name", "section", "version", "marlversion", "extensions", "mimetype",
               "alternativeNames", "priority", "author", "license"]


def attribute_value(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def derive(base_text, base_name, tags, header):
    text = base_text
    # The language element: drop the base's, write the mix's own.
    lang = re.search(r"<language\b[^>]*>", text, re.S)
    base_version = re.search(r'\bversion="(\d+)"', lang.group(0)).group(1)
    values = dict(header)
    values.setdefault("version", base_version)
    values["marlversion"] = "6.3"
    values["author"] = "Velloram contributors"
    values["license"] = "MIT"
    attrs = [f'{key}="{attribute_value(values[key])}"' for key in HEADER_KEYS if key in values]
    new_lang = "<language " + "\n          ".join(
        [" ".join(attrs[:4])] + [" ".join(attrs[4:6])] + [" ".join(attrs[6:])])
    new_lang = new_lang.rstrip() + ">"
    text = text[:lang.start()] + new_lang + text[lang.end():]

    # The leading comment: say what this file is.
    text = re.sub(r"<!DOCTYPE language>\n(?:<!--.*?-->\n)?",
                  "<!DOCTYPE language>\n<!-- " + header["name"] + ": " + base_name
                  + " with " + tags["what"] + " anywhere in it. Generated by\n"
                  "     tools/generate-template-mixes.py from " + base_name
                  + "; rerun it rather than edit this file. -->\n",
                  text, count=1, flags=re.S)

    for old, new in header.get("renames", {}).items():
        text = text.replace(f'##{old}"', f'##{new}"')

    # Tag rules first in every context that has rules of its own.
    def inject(match):
        return match.group(0) + "\n" + tags["rules"].rstrip("\n")
    text = re.sub(r"<context\b[^>]*[^/]>", inject, text)

    if "contexts" in tags:
        text = text.replace("    </contexts>", tags["contexts"].rstrip("\n") + "\n    </contexts>", 1)
    if "lists" in tags:
        text = text.replace("  <highlighting>\n", "  <highlighting>\n" + tags["lists"], 1)
    if "items" in tags:
        text = text.replace("    </itemDatas>", tags["items"] + "    </itemDatas>", 1)
    return text


def main():
    for output, base, tags, header in MIXES:
        base_text = (SYNTAX / base).read_text(encoding="utf-8")
        base_name = re.search(r'<language\s+name="([^"]*)"', base_text).group(1)
        text = derive(base_text, base_name.replace("&amp;", "&"), tags, header)
        path = SYNTAX / output
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")
            print("wrote", path.relative_to(SYNTAX.parent.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main())
