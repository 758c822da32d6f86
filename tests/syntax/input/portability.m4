dnl SPDX-License-Identifier: MIT
dnl Portability macros for the build.  Process with: m4 portability.m4
# This comment is copied to the output.  TODO: drop the old compilers.
divert(-1)

define(`PROJECT', `velloram')
define(`VERSION', `1.4.2')
define(`MAX_JOBS', 16)

dnl A macro with arguments: $1 is the name, $2 the default.
define(`OPTION',
  `ifdef(`OPT_$1',
    `OPT_$1',
    `$2')')

define(`JOIN', `ifelse(`$#', `0', `',
  `$#', `1', `$1',
  `$1`,'JOIN(shift($@))')')

define(`COUNTER', 0)
define(`NEXT', `define(`COUNTER', incr(COUNTER))COUNTER')

pushdef(`PROJECT', `shadow')
popdef(`PROJECT')

define(`UPPER', `translit(`$1', `a-z', `A-Z')')
define(`BANNER', `format(`%s %s (%d jobs)', PROJECT, VERSION, MAX_JOBS)')
define(`HEXMASK', eval(0xFF & 0x0F))
define(`LEN', len(`hello world'))
define(`SUB', substr(`portability', 0, 4))
define(`FIXED', patsubst(`a-b-c', `-', `_'))
define(`HOST', esyscmd(`uname -s'))

changequote([, ])
define([GREETING], [Hello, [nested] world])
changequote(`,')

sinclude(`local.m4')
m4wrap(`errprint(`done
')')

divert(0)dnl
PROJECT VERSION
BANNER
UPPER(`shout')
JOIN(`a', `b', `c')
NEXT NEXT NEXT
The hex mask is HEXMASK and the length LEN.
__file__:__line__
ifelse(eval(MAX_JOBS > 8), 1, `many jobs', `few jobs')
dnl Autoconf style, with square-bracket quotes:
AC_INIT([velloram], [1.4.2], [bugs@example.org])
AC_DEFUN([VL_CHECK_QT],
[AC_MSG_CHECKING([for Qt 6])
 AS_IF([test -n "$QTDIR"],
   [AC_MSG_RESULT([yes])],
   [AC_MSG_RESULT([no])])
])
m4_define([VL_MODE], [release])
undefine(`VL_MODE')
dumpdef(`PROJECT', `VERSION')
