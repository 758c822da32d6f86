#!/usr/bin/env python3
"""Writes the template mixes: a host language with PHP blocks or template tags
anywhere in it, derived from the host's own definition.

Rerun it (from anywhere: `python3 tools/generate-template-mixes.py`) and commit
its output whenever css.xml, html.xml, javascript.xml, typescript.xml or
javascript-react-jsx.xml change, or the tag rules kept in this script
(Mustache, Django, ERB, JSP, Mako, Mason, Template Toolkit, FreeMarker,
CFML) change. The PHP and Twig tag languages themselves live in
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
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Mustache Long Comment" attribute="Mustache Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="--~?\\}\\}" attribute="Mustache Comment" context="#pop" endRegion="mustache comment"/>
        <IncludeRules context="##SPDX-Comments"/>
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
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Django Block Comment" attribute="Django Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="\\{%\\s*endcomment\\s*%\\}" attribute="Django Comment" context="#pop" endRegion="django comment"/>
        <IncludeRules context="##SPDX-Comments"/>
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

ERB_RULES = """\
        <StringDetect String="&lt;%%" attribute="ERB Tag"/>
        <StringDetect String="&lt;%#" attribute="ERB Comment" context="ERB Comment"/>
        <RegExpr String="&lt;%[=-]?" attribute="ERB Tag" context="ERB Code"/>
"""
ERB_CONTEXTS = """
      <!-- Embedded Ruby, up to "%>" or "-%>". -->
      <context name="ERB Code" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="-?%&gt;" attribute="ERB Tag" context="#pop"/>
        <!-- After a value Ruby reads "%" as the modulo operator; the ">"
             after it still ends the tag. -->
        <RegExpr String="(?&lt;=%)&gt;" attribute="ERB Tag" context="#pop"/>
        <IncludeRules context="##Ruby"/>
      </context>
      <context name="ERB Comment" attribute="ERB Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="-?%&gt;" attribute="ERB Comment" context="#pop"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
"""
ERB_ITEMS = """\
      <itemData name="ERB Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="ERB Comment" defStyleNum="dsComment"/>
"""

JSP_RULES = """\
        <StringDetect String="&lt;%--" attribute="JSP Comment" context="JSP Comment" beginRegion="jsp comment"/>
        <Detect2Chars char="$" char1="{" attribute="JSP Expression Language" context="JSP EL"/>
        <Detect2Chars char="#" char1="{" attribute="JSP Expression Language" context="JSP EL"/>
        <RegExpr String="&lt;%@\\s*(?:page|include|taglib|tag|attribute|variable)\\b" attribute="JSP Directive" context="JSP Directive"/>
        <RegExpr String="&lt;%[!=]?" attribute="JSP Tag" context="JSP Java"/>
        <RegExpr String="&lt;/?jsp:[\\w.-]+" attribute="JSP Action" context="JSP Action"/>
"""
JSP_CONTEXTS = """
      <!-- Scriptlets, declarations and expressions hold Java. -->
      <context name="JSP Java" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="%" char1="&gt;" attribute="JSP Tag" context="#pop"/>
        <RegExpr String="(?&lt;=%)&gt;" attribute="JSP Tag" context="#pop"/>
        <IncludeRules context="##Java"/>
      </context>
      <context name="JSP Directive" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="%" char1="&gt;" attribute="JSP Directive" context="#pop"/>
        <IncludeRules context="JSP Attributes"/>
      </context>
      <context name="JSP Action" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="/" char1="&gt;" attribute="JSP Action" context="#pop"/>
        <DetectChar char="&gt;" attribute="JSP Action" context="#pop"/>
        <IncludeRules context="JSP Attributes"/>
      </context>
      <context name="JSP Attributes" attribute="Normal Text">
        <DetectSpaces/>
        <RegExpr String="[\\w:.-]+(?=\\s*=)" attribute="Attribute"/>
        <DetectChar char="=" attribute="Normal Text"/>
        <DetectChar char="&quot;" attribute="Value" context="JSP Value DQ"/>
        <DetectChar char="'" attribute="Value" context="JSP Value SQ"/>
      </context>
      <context name="JSP Value DQ" attribute="Value" lineEndContext="#stay">
        <DetectChar char="&quot;" attribute="Value" context="#pop"/>
        <Detect2Chars char="$" char1="{" attribute="JSP Expression Language" context="JSP EL"/>
      </context>
      <context name="JSP Value SQ" attribute="Value" lineEndContext="#stay">
        <DetectChar char="'" attribute="Value" context="#pop"/>
        <Detect2Chars char="$" char1="{" attribute="JSP Expression Language" context="JSP EL"/>
      </context>
      <!-- ${...} and #{...}: the expression language. -->
      <context name="JSP EL" attribute="JSP Expression Language" lineEndContext="#stay">
        <DetectChar char="}" attribute="JSP Expression Language" context="#pop"/>
        <DetectSpaces/>
        <keyword String="jsp el operators" attribute="JSP EL Keyword"/>
        <DetectChar char="'" attribute="JSP EL String" context="JSP EL String SQ"/>
        <DetectChar char="&quot;" attribute="JSP EL String" context="JSP EL String DQ"/>
        <Float attribute="JSP EL Number"/>
        <Int attribute="JSP EL Number"/>
        <DetectIdentifier attribute="JSP EL Variable"/>
      </context>
      <context name="JSP EL String SQ" attribute="JSP EL String" lineEndContext="#pop">
        <DetectChar char="'" attribute="JSP EL String" context="#pop"/>
      </context>
      <context name="JSP EL String DQ" attribute="JSP EL String" lineEndContext="#pop">
        <DetectChar char="&quot;" attribute="JSP EL String" context="#pop"/>
      </context>
      <context name="JSP Comment" attribute="JSP Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <StringDetect String="--%&gt;" attribute="JSP Comment" context="#pop" endRegion="jsp comment"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
"""
JSP_LISTS = """\
    <list name="jsp el operators">
      <item>and</item><item>or</item><item>not</item><item>eq</item><item>ne</item>
      <item>lt</item><item>gt</item><item>le</item><item>ge</item><item>div</item>
      <item>mod</item><item>empty</item><item>instanceof</item><item>true</item>
      <item>false</item><item>null</item>
    </list>
"""
JSP_ITEMS = """\
      <itemData name="JSP Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="JSP Directive" defStyleNum="dsPreprocessor" bold="1" spellChecking="false"/>
      <itemData name="JSP Action" defStyleNum="dsExtension" spellChecking="false"/>
      <itemData name="JSP Expression Language" defStyleNum="dsSpecialChar" spellChecking="false"/>
      <itemData name="JSP EL Keyword" defStyleNum="dsKeyword" spellChecking="false"/>
      <itemData name="JSP EL Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="JSP EL String" defStyleNum="dsString"/>
      <itemData name="JSP EL Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="JSP Comment" defStyleNum="dsComment"/>
"""

MAKO_RULES = """\
        <RegExpr String="^[ \\t]*##.*$" column="0" attribute="Mako Comment"/>
        <RegExpr String="^[ \\t]*%(?!%)[ \\t]*end\\w*" column="0" attribute="Mako Control" context="Mako Control Line" endRegion="mako block"/>
        <RegExpr String="^[ \\t]*%(?!%)[ \\t]*(?:else|elif|except|finally)\\b" column="0" attribute="Mako Control" context="Mako Control Line" endRegion="mako block" beginRegion="mako block"/>
        <RegExpr String="^[ \\t]*%(?!%)[ \\t]*(?=(?:if|for|while|try|with)\\b)" column="0" attribute="Mako Control" context="Mako Control Line" beginRegion="mako block"/>
        <RegExpr String="^[ \\t]*%(?!%)" column="0" attribute="Mako Control" context="Mako Control Line"/>
        <Detect2Chars char="$" char1="{" attribute="Mako Tag" context="Mako Expression"/>
        <RegExpr String="&lt;%(?:doc|text)&gt;" attribute="Mako Tag" context="Mako Verbatim" beginRegion="mako tag"/>
        <RegExpr String="&lt;%!?(?=\\s|$)" attribute="Mako Tag" context="Mako Python" beginRegion="mako tag"/>
        <RegExpr String="&lt;%[\\w.:]+" attribute="Mako Tag" context="Mako Tag Attributes"/>
        <RegExpr String="&lt;/%[\\w.:]+\\s*&gt;" attribute="Mako Tag" endRegion="mako tag"/>
"""
MAKO_CONTEXTS = """
      <!-- % lines hold Python control statements. -->
      <context name="Mako Control Line" attribute="Normal Text" lineEndContext="#pop">
        <IncludeRules context="Code##Python"/>
      </context>
      <context name="Mako Python" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="%" char1="&gt;" attribute="Mako Tag" context="#pop" endRegion="mako tag"/>
        <IncludeRules context="##Python"/>
      </context>
      <!-- ${expression | filters} -->
      <context name="Mako Expression" attribute="Normal Text" lineEndContext="#stay">
        <DetectChar char="}" attribute="Mako Tag" context="#pop"/>
        <RegExpr String="\\|\\s*[\\w.]+(?:\\s*,\\s*[\\w.]+)*" attribute="Mako Filter"/>
        <IncludeRules context="Code##Python"/>
      </context>
      <context name="Mako Tag Attributes" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="/" char1="&gt;" attribute="Mako Tag" context="#pop"/>
        <DetectChar char="&gt;" attribute="Mako Tag" context="#pop" beginRegion="mako tag"/>
        <DetectSpaces/>
        <RegExpr String="[\\w:-]+(?=\\s*=)" attribute="Attribute"/>
        <DetectChar char="=" attribute="Normal Text"/>
        <DetectChar char="&quot;" attribute="Value" context="Mako Value"/>
      </context>
      <context name="Mako Value" attribute="Value" lineEndContext="#stay">
        <DetectChar char="&quot;" attribute="Value" context="#pop"/>
        <Detect2Chars char="$" char1="{" attribute="Mako Tag" context="Mako Expression"/>
      </context>
      <context name="Mako Verbatim" attribute="Mako Comment" lineEndContext="#stay">
        <RegExpr String="&lt;/%(?:doc|text)&gt;" attribute="Mako Tag" context="#pop" endRegion="mako tag"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
      </context>
"""
MAKO_ITEMS = """\
      <itemData name="Mako Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="Mako Control" defStyleNum="dsControlFlow" spellChecking="false"/>
      <itemData name="Mako Filter" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="Mako Comment" defStyleNum="dsComment"/>
"""

MASON_RULES = """\
        <RegExpr String="^%(?=\\s|$)" column="0" attribute="Mason Tag" context="Mason Perl Line"/>
        <RegExpr String="&lt;%(?:doc)&gt;" attribute="Mason Tag" context="Mason Doc" beginRegion="mason block"/>
        <RegExpr String="&lt;%(?:text)&gt;" attribute="Mason Tag" context="Mason Text" beginRegion="mason block"/>
        <RegExpr String="&lt;%(?:perl|init|once|cleanup|shared|filter)&gt;" attribute="Mason Tag" context="Mason Perl Block" beginRegion="mason block"/>
        <RegExpr String="&lt;%(?:args|attr|flags)&gt;" attribute="Mason Tag" context="Mason Arguments" beginRegion="mason block"/>
        <RegExpr String="&lt;%(?:method|def)\\s+[^&gt;]+&gt;" attribute="Mason Tag" beginRegion="mason block"/>
        <RegExpr String="&lt;/%(?:method|def)&gt;" attribute="Mason Tag" endRegion="mason block"/>
        <RegExpr String="&lt;&amp;\\|?" attribute="Mason Tag" context="Mason Call" beginRegion="mason call"/>
        <StringDetect String="&lt;/&amp;&gt;" attribute="Mason Tag" endRegion="mason call"/>
        <RegExpr String="&lt;%(?=\\s)" attribute="Mason Tag" context="Mason Expression"/>
"""
MASON_CONTEXTS = """
      <context name="Mason Perl Line" attribute="Normal Text" lineEndContext="#pop">
        <IncludeRules context="##Perl"/>
      </context>
      <!-- <% expression | filters %> -->
      <context name="Mason Expression" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="\\|\\s*[a-z]+(?:\\s*,\\s*[a-z]+)*\\s*(?=%&gt;)" attribute="Mason Filter"/>
        <Detect2Chars char="%" char1="&gt;" attribute="Mason Tag" context="#pop"/>
        <!-- After a value Perl reads "%" as the modulo operator. -->
        <RegExpr String="(?&lt;=%)&gt;" attribute="Mason Tag" context="#pop"/>
        <IncludeRules context="##Perl"/>
      </context>
      <context name="Mason Perl Block" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="&lt;/%(?:perl|init|once|cleanup|shared|filter)&gt;" attribute="Mason Tag" context="#pop" endRegion="mason block"/>
        <IncludeRules context="##Perl"/>
      </context>
      <!-- <%args>: one argument a line, with its default. -->
      <context name="Mason Arguments" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="&lt;/%(?:args|attr|flags)&gt;" attribute="Mason Tag" context="#pop" endRegion="mason block"/>
        <RegExpr String="^\\s*[$@%]?\\w+" column="0" attribute="Mason Argument"/>
        <StringDetect String="=&gt;" attribute="Mason Tag"/>
        <IncludeRules context="##Perl"/>
      </context>
      <context name="Mason Call" attribute="Normal Text" lineEndContext="#stay">
        <StringDetect String="&amp;&gt;" attribute="Mason Tag" context="#pop"/>
        <RegExpr String="\\s*[\\w./:-]+(?=\\s*(?:,|&amp;&gt;))" attribute="Mason Component"/>
        <IncludeRules context="##Perl"/>
      </context>
      <context name="Mason Doc" attribute="Mason Comment" lineEndContext="#stay">
        <StringDetect String="&lt;/%doc&gt;" attribute="Mason Tag" context="#pop" endRegion="mason block"/>
        <DetectSpaces/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
      <context name="Mason Text" attribute="Mason Text" lineEndContext="#stay">
        <StringDetect String="&lt;/%text&gt;" attribute="Mason Tag" context="#pop" endRegion="mason block"/>
      </context>
"""
MASON_ITEMS = """\
      <itemData name="Mason Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="Mason Filter" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="Mason Argument" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="Mason Component" defStyleNum="dsFunction" spellChecking="false"/>
      <itemData name="Mason Text" defStyleNum="dsVerbatimString"/>
      <itemData name="Mason Comment" defStyleNum="dsComment"/>
"""

TT2_RULES = """\
        <StringDetect String="[%#" attribute="TT2 Comment" context="TT2 Comment"/>
        <RegExpr String="\\[%[-+=~]?" attribute="TT2 Tag" context="TT2 Directive"/>
"""
TT2_CONTEXTS = """
      <!-- [% directives %]; "#" starts a comment up to the line end or the
           closing tag. -->
      <context name="TT2 Directive" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="[-+=~]?%\\]" attribute="TT2 Tag" context="#pop"/>
        <DetectSpaces/>
        <keyword String="tt2 block directives" insensitive="0" attribute="TT2 Directive" beginRegion="tt2 block"/>
        <WordDetect String="END" attribute="TT2 Directive" endRegion="tt2 block"/>
        <keyword String="tt2 directives" insensitive="0" attribute="TT2 Directive"/>
        <keyword String="tt2 operators" insensitive="0" attribute="TT2 Operator"/>
        <DetectChar char="#" attribute="TT2 Comment" context="TT2 Line Comment"/>
        <DetectChar char="&quot;" attribute="TT2 String" context="TT2 String DQ"/>
        <DetectChar char="'" attribute="TT2 String" context="TT2 String SQ"/>
        <RegExpr String="\\$\\{?\\w+\\}?" attribute="TT2 Variable"/>
        <RegExpr String="-?\\d+(?:\\.\\d+)?(?![\\w.])" attribute="TT2 Number"/>
        <RegExpr String="[A-Za-z_]\\w*(?=\\()" attribute="TT2 Function"/>
        <DetectIdentifier attribute="TT2 Variable"/>
        <AnyChar String="=!&lt;&gt;+-*/%|?:.,;()[]{}" attribute="TT2 Operator"/>
      </context>
      <context name="TT2 String DQ" attribute="TT2 String" lineEndContext="#stay">
        <DetectChar char="&quot;" attribute="TT2 String" context="#pop"/>
        <RegExpr String="\\\\." attribute="TT2 Variable"/>
        <RegExpr String="\\$\\{[^}]*\\}|\\$\\w+(?:\\.\\w+)*" attribute="TT2 Variable"/>
      </context>
      <context name="TT2 String SQ" attribute="TT2 String" lineEndContext="#stay">
        <DetectChar char="'" attribute="TT2 String" context="#pop"/>
      </context>
      <context name="TT2 Line Comment" attribute="TT2 Comment" lineEndContext="#pop">
        <RegExpr String="[-+=~]?%\\]" lookAhead="1" context="#pop"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
      </context>
      <context name="TT2 Comment" attribute="TT2 Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <RegExpr String="[-+=~]?%\\]" attribute="TT2 Comment" context="#pop"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
"""
TT2_LISTS = """\
    <list name="tt2 block directives">
      <item>IF</item><item>UNLESS</item><item>FOREACH</item><item>FOR</item><item>WHILE</item>
      <item>SWITCH</item><item>BLOCK</item><item>WRAPPER</item><item>FILTER</item><item>MACRO</item>
      <item>PERL</item><item>RAWPERL</item><item>TRY</item><item>VIEW</item>
    </list>
    <list name="tt2 directives">
      <item>GET</item><item>CALL</item><item>SET</item><item>DEFAULT</item><item>INSERT</item>
      <item>INCLUDE</item><item>PROCESS</item><item>ELSIF</item><item>ELSE</item><item>CASE</item>
      <item>USE</item><item>THROW</item><item>CATCH</item><item>FINAL</item><item>NEXT</item>
      <item>LAST</item><item>RETURN</item><item>STOP</item><item>CLEAR</item><item>META</item>
      <item>TAGS</item><item>DEBUG</item><item>IN</item>
    </list>
    <list name="tt2 operators">
      <item>AND</item><item>OR</item><item>NOT</item><item>MOD</item><item>DIV</item>
    </list>
"""
TT2_ITEMS = """\
      <itemData name="TT2 Tag" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="TT2 Directive" defStyleNum="dsControlFlow" spellChecking="false"/>
      <itemData name="TT2 Operator" defStyleNum="dsOperator" spellChecking="false"/>
      <itemData name="TT2 Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="TT2 Function" defStyleNum="dsFunction" spellChecking="false"/>
      <itemData name="TT2 String" defStyleNum="dsString"/>
      <itemData name="TT2 Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="TT2 Comment" defStyleNum="dsComment"/>
"""

ERB = dict(rules=ERB_RULES, items=ERB_ITEMS, contexts=ERB_CONTEXTS, what="embedded Ruby tags")
JSP = dict(rules=JSP_RULES, items=JSP_ITEMS, lists=JSP_LISTS, contexts=JSP_CONTEXTS,
           what="JSP scriptlets, directives, actions and expression-language expressions")
MAKO = dict(rules=MAKO_RULES, items=MAKO_ITEMS, contexts=MAKO_CONTEXTS,
            what="Mako expressions, control lines, Python blocks and tags")
MASON = dict(rules=MASON_RULES, items=MASON_ITEMS, contexts=MASON_CONTEXTS,
             what="Mason Perl lines, blocks, expressions and component calls")
TT2 = dict(rules=TT2_RULES, items=TT2_ITEMS, lists=TT2_LISTS, contexts=TT2_CONTEXTS,
           what="Template Toolkit directives")

FTL_RULES = """\
        <StringDetect String="&lt;#--" attribute="FTL Comment" context="FTL Comment" beginRegion="ftl comment"/>
        <RegExpr String="[$#]\\{" attribute="FTL Interpolation" context="FTL Interpolation"/>
        <RegExpr String="&lt;#(?:if|list|items|switch|macro|function|attempt|compress|escape|noescape|autoesc|noautoesc|outputformat|local|global|assign|filter)\\b" attribute="FTL Directive" context="FTL Tag" beginRegion="ftl block"/>
        <RegExpr String="&lt;/#[\\w]+\\s*&gt;" attribute="FTL Directive" endRegion="ftl block"/>
        <RegExpr String="&lt;#noparse&gt;" attribute="FTL Directive" context="FTL No Parse" beginRegion="ftl block"/>
        <RegExpr String="&lt;#\\w+" attribute="FTL Directive" context="FTL Tag"/>
        <RegExpr String="&lt;@[\\w.:]+" attribute="FTL Macro Call" context="FTL Macro Tag" beginRegion="ftl macro"/>
        <RegExpr String="&lt;/@[\\w.:]*\\s*&gt;" attribute="FTL Macro Call" endRegion="ftl macro"/>
"""
FTL_CONTEXTS = """
      <!-- FreeMarker directives and macro calls; expressions up to ">". -->
      <context name="FTL Tag" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="/" char1="&gt;" attribute="FTL Directive" context="#pop" endRegion="ftl block"/>
        <DetectChar char="&gt;" attribute="FTL Directive" context="#pop"/>
        <IncludeRules context="FTL Expression"/>
      </context>
      <context name="FTL Macro Tag" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="/" char1="&gt;" attribute="FTL Macro Call" context="#pop" endRegion="ftl macro"/>
        <DetectChar char="&gt;" attribute="FTL Macro Call" context="#pop"/>
        <RegExpr String="\\w+(?=\\s*=)" attribute="FTL Parameter"/>
        <IncludeRules context="FTL Expression"/>
      </context>
      <context name="FTL Interpolation" attribute="Normal Text" lineEndContext="#stay">
        <DetectChar char="}" attribute="FTL Interpolation" context="#pop"/>
        <IncludeRules context="FTL Expression"/>
      </context>
      <context name="FTL Expression" attribute="Normal Text">
        <DetectSpaces/>
        <keyword String="ftl keywords" attribute="FTL Keyword"/>
        <RegExpr String="\\?\\??[a-z_][\\w]*" attribute="FTL Built-in"/>
        <DetectChar char="&quot;" attribute="FTL String" context="FTL String DQ"/>
        <DetectChar char="'" attribute="FTL String" context="FTL String SQ"/>
        <RegExpr String="r&quot;[^&quot;]*&quot;|r'[^']*'" attribute="FTL String"/>
        <RegExpr String="\\d+(?:\\.\\d+)?(?![\\w.])" attribute="FTL Number"/>
        <DetectChar char="(" attribute="FTL Operator" context="FTL Parentheses"/>
        <DetectIdentifier attribute="FTL Variable"/>
        <AnyChar String="=!&lt;+-*/%|&amp;.,:[]{}" attribute="FTL Operator"/>
      </context>
      <context name="FTL Parentheses" attribute="Normal Text" lineEndContext="#stay">
        <DetectChar char=")" attribute="FTL Operator" context="#pop"/>
        <DetectChar char="&gt;" attribute="FTL Operator"/>
        <IncludeRules context="FTL Expression"/>
      </context>
      <context name="FTL String DQ" attribute="FTL String" lineEndContext="#stay">
        <DetectChar char="&quot;" attribute="FTL String" context="#pop"/>
        <RegExpr String="\\\\." attribute="FTL String Char"/>
        <Detect2Chars char="$" char1="{" attribute="FTL Interpolation" context="FTL Interpolation"/>
      </context>
      <context name="FTL String SQ" attribute="FTL String" lineEndContext="#stay">
        <DetectChar char="'" attribute="FTL String" context="#pop"/>
        <RegExpr String="\\\\." attribute="FTL String Char"/>
      </context>
      <context name="FTL No Parse" attribute="FTL No Parse" lineEndContext="#stay">
        <StringDetect String="&lt;/#noparse&gt;" attribute="FTL Directive" context="#pop" endRegion="ftl block"/>
      </context>
      <context name="FTL Comment" attribute="FTL Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <StringDetect String="--&gt;" attribute="FTL Comment" context="#pop" endRegion="ftl comment"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
"""
FTL_LISTS = """\
    <list name="ftl keywords">
      <item>as</item><item>in</item><item>using</item><item>true</item><item>false</item>
      <item>gt</item><item>gte</item><item>lt</item><item>lte</item>
    </list>
"""
FTL_ITEMS = """\
      <itemData name="FTL Directive" defStyleNum="dsControlFlow" spellChecking="false"/>
      <itemData name="FTL Macro Call" defStyleNum="dsFunction" spellChecking="false"/>
      <itemData name="FTL Parameter" defStyleNum="dsAttribute" spellChecking="false"/>
      <itemData name="FTL Interpolation" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="FTL Keyword" defStyleNum="dsKeyword" spellChecking="false"/>
      <itemData name="FTL Built-in" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="FTL Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="FTL Operator" defStyleNum="dsOperator" spellChecking="false"/>
      <itemData name="FTL String" defStyleNum="dsString"/>
      <itemData name="FTL String Char" defStyleNum="dsSpecialChar" spellChecking="false"/>
      <itemData name="FTL Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="FTL No Parse" defStyleNum="dsVerbatimString"/>
      <itemData name="FTL Comment" defStyleNum="dsComment"/>
"""

CFML_RULES = """\
        <StringDetect String="&lt;!---" attribute="CF Comment" context="CF Comment" beginRegion="cf comment"/>
        <RegExpr String="&lt;cfscript\\b[^&gt;]*&gt;" insensitive="1" attribute="CF Tag" context="CF Script" beginRegion="cf block"/>
        <RegExpr String="&lt;cfquery\\b" insensitive="1" attribute="CF Tag" context="CF Query Tag" beginRegion="cf block"/>
        <RegExpr String="&lt;cf(?:if|loop|output|function|component|try|catch|switch|case|defaultcase|savecontent|mail|transaction|lock|silent|form|thread|cfsavecontent)\\b" insensitive="1" attribute="CF Tag" context="CF Tag" beginRegion="cf block"/>
        <RegExpr String="&lt;/cf\\w+\\s*&gt;" insensitive="1" attribute="CF Tag" endRegion="cf block"/>
        <RegExpr String="&lt;cf\\w+" insensitive="1" attribute="CF Tag" context="CF Tag"/>
        <RegExpr String="#(?=[\\w(\\[&quot;'][^#&lt;&gt;\\n]*#)" attribute="CF Expression Mark" context="CF Hash Expression"/>
"""
CFML_CONTEXTS = """
      <!-- CFML tags: attributes, or a bare expression as in <cfset> and <cfif>. -->
      <context name="CF Tag" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars char="/" char1="&gt;" attribute="CF Tag" context="#pop"/>
        <DetectChar char="&gt;" attribute="CF Tag" context="#pop"/>
        <RegExpr String="[\\w-]+(?=\\s*=\\s*[&quot;'])" attribute="Attribute"/>
        <IncludeRules context="CF Expression"/>
      </context>
      <context name="CF Query Tag" attribute="Normal Text" lineEndContext="#stay">
        <DetectChar char="&gt;" attribute="CF Tag" context="#pop!CF Query"/>
        <RegExpr String="[\\w-]+(?=\\s*=)" attribute="Attribute"/>
        <IncludeRules context="CF Expression"/>
      </context>
      <context name="CF Query" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="&lt;/cfquery\\s*&gt;" insensitive="1" attribute="CF Tag" context="#pop" endRegion="cf block"/>
        <RegExpr String="&lt;cfqueryparam\\b" insensitive="1" attribute="CF Tag" context="CF Tag"/>
        <RegExpr String="#(?=[\\w(\\[][^#&lt;&gt;\\n]*#)" attribute="CF Expression Mark" context="CF Hash Expression"/>
        <IncludeRules context="##SQL"/>
      </context>
      <context name="CF Script" attribute="Normal Text" lineEndContext="#stay">
        <RegExpr String="&lt;/cfscript\\s*&gt;" insensitive="1" attribute="CF Tag" context="#pop" endRegion="cf block"/>
        <IncludeRules context="##JavaScript"/>
      </context>
      <context name="CF Hash Expression" attribute="Normal Text" lineEndContext="#pop">
        <DetectChar char="#" attribute="CF Expression Mark" context="#pop"/>
        <IncludeRules context="CF Expression"/>
      </context>
      <context name="CF Expression" attribute="Normal Text">
        <DetectSpaces/>
        <keyword String="cf operators" attribute="CF Operator Word"/>
        <keyword String="cf scopes" attribute="CF Scope"/>
        <RegExpr String="[A-Za-z_]\\w*(?=\\s*\\()" attribute="CF Function"/>
        <DetectChar char="&quot;" attribute="CF String" context="CF String DQ"/>
        <DetectChar char="'" attribute="CF String" context="CF String SQ"/>
        <RegExpr String="\\d+(?:\\.\\d+)?(?![\\w.])" attribute="CF Number"/>
        <DetectIdentifier attribute="CF Variable"/>
        <AnyChar String="=!&lt;+-*/%&amp;.,:()[]{}" attribute="CF Operator"/>
      </context>
      <context name="CF String DQ" attribute="CF String" lineEndContext="#stay">
        <Detect2Chars char="&quot;" char1="&quot;" attribute="CF String"/>
        <DetectChar char="&quot;" attribute="CF String" context="#pop"/>
        <Detect2Chars char="#" char1="#" attribute="CF String"/>
        <DetectChar char="#" attribute="CF Expression Mark" context="CF Hash Expression"/>
      </context>
      <context name="CF String SQ" attribute="CF String" lineEndContext="#stay">
        <Detect2Chars char="'" char1="'" attribute="CF String"/>
        <DetectChar char="'" attribute="CF String" context="#pop"/>
        <Detect2Chars char="#" char1="#" attribute="CF String"/>
        <DetectChar char="#" attribute="CF Expression Mark" context="CF Hash Expression"/>
      </context>
      <context name="CF Comment" attribute="CF Comment" lineEndContext="#stay">
        <DetectSpaces/>
        <StringDetect String="---&gt;" attribute="CF Comment" context="#pop" endRegion="cf comment"/>
        <IncludeRules context="##SPDX-Comments"/>
        <IncludeRules context="##Alerts"/>
        <DetectIdentifier/>
      </context>
"""
CFML_LISTS = """\
    <list name="cf operators">
      <item>and</item><item>or</item><item>not</item><item>xor</item><item>eqv</item><item>imp</item>
      <item>eq</item><item>neq</item><item>is</item><item>gt</item><item>gte</item><item>lt</item>
      <item>lte</item><item>contains</item><item>mod</item><item>true</item><item>false</item>
      <item>yes</item><item>no</item>
    </list>
    <list name="cf scopes">
      <item>application</item><item>arguments</item><item>attributes</item><item>caller</item>
      <item>cgi</item><item>client</item><item>cookie</item><item>form</item><item>local</item>
      <item>request</item><item>server</item><item>session</item><item>this</item><item>thread</item>
      <item>url</item><item>variables</item>
    </list>
"""
CFML_ITEMS = """\
      <itemData name="CF Tag" defStyleNum="dsKeyword" bold="1" spellChecking="false"/>
      <itemData name="CF Expression Mark" defStyleNum="dsPreprocessor" spellChecking="false"/>
      <itemData name="CF Operator Word" defStyleNum="dsKeyword" spellChecking="false"/>
      <itemData name="CF Operator" defStyleNum="dsOperator" spellChecking="false"/>
      <itemData name="CF Scope" defStyleNum="dsBuiltIn" spellChecking="false"/>
      <itemData name="CF Function" defStyleNum="dsFunction" spellChecking="false"/>
      <itemData name="CF Variable" defStyleNum="dsVariable" spellChecking="false"/>
      <itemData name="CF String" defStyleNum="dsString"/>
      <itemData name="CF Number" defStyleNum="dsDecVal" spellChecking="false"/>
      <itemData name="CF Comment" defStyleNum="dsComment"/>
"""
FTL = dict(rules=FTL_RULES, items=FTL_ITEMS, lists=FTL_LISTS, contexts=FTL_CONTEXTS,
           what="FreeMarker directives, macro calls and interpolations")
CFML = dict(rules=CFML_RULES, items=CFML_ITEMS, lists=CFML_LISTS, contexts=CFML_CONTEXTS,
            what="CFML tags, #expressions#, queries and scripts")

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
    ("php-html.xml", "html.xml", PHP, dict(
        name="PHP (HTML)", section="Scripts", version="2",
        extensions="*.php;*.php3;*.php4;*.php5;*.php7;*.php8;*.phtml;*.inc;*.phps",
        mimetype="text/x-php;application/x-php;application/x-httpd-php;text/x-php-source",
        alternativeNames="php;phtml",
        renames={"CSS": "CSS/PHP", "JavaScript": "JavaScript/PHP"})),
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
    ("ruby-rails-rhtml.xml", "html.xml", ERB, dict(
        name="Ruby/Rails/RHTML", section="Markup",
        extensions="*.erb;*.rhtml;*.html.erb;*.htm.erb;*.xml.erb",
        mimetype="text/x-erb;application/x-erb;text/html+ruby",
        alternativeNames="erb;rhtml;eruby")),
    ("jsp.xml", "html.xml", JSP, dict(
        name="JSP", section="Markup", extensions="*.jsp;*.jspf;*.jspx;*.tag;*.tagx",
        mimetype="application/x-jsp;text/x-jsp", alternativeNames="jsp")),
    ("mako.xml", "html.xml", MAKO, dict(
        name="Mako", section="Markup", extensions="*.mako;*.mao",
        mimetype="text/x-mako;application/x-mako", alternativeNames="mako")),
    ("mason.xml", "html.xml", MASON, dict(
        name="Mason", section="Markup", extensions="*.mhtml;*.mc;*.mi;autohandler;dhandler",
        mimetype="text/x-mason;application/x-mason", alternativeNames="mason")),
    ("tt2.xml", "html.xml", TT2, dict(
        name="TT2", section="Markup", extensions="*.tt;*.tt2;*.tt3",
        mimetype="text/x-tt2;text/x-template-toolkit", alternativeNames="tt;tt2;template-toolkit")),
    ("ftl.xml", "html.xml", FTL, dict(
        name="FTL", section="Markup", extensions="*.ftl;*.ftlh;*.ftlx",
        mimetype="text/x-freemarker;application/x-freemarker", alternativeNames="freemarker;ftl")),
    ("coldfusion.xml", "html.xml", CFML, dict(
        name="ColdFusion", section="Markup", extensions="*.cfm;*.cfc;*.cfml",
        mimetype="text/x-coldfusion;application/x-coldfusion", alternativeNames="cfml;coldfusion;cfm")),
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
