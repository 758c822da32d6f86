#!/bin/tcsh -f
# SPDX-License-Identifier: MIT
# Sets up the build environment for the nightly job.
# FIXME: the cluster still has csh 6.18 on two nodes.

onintr cleanup

set prefix = /opt/build
set jobs = 8
set targets = ( core gui "extra tools" )
setenv BUILD_ROOT "$prefix/nightly-${jobs}"
setenv PATH ${BUILD_ROOT}/bin:$PATH
alias ll 'ls -lF'
unset noclobber

if ( $#argv < 1 ) then
    echo "usage: $0 target ..."
    exit 1
else if ( "$1" == "-h" ) then
    echo 'Builds the given targets.'
    exit 0
else
    echo "building $#argv target(s): $argv[1-]"
endif

if ( ! -d $BUILD_ROOT ) mkdir -p $BUILD_ROOT

foreach t ( $targets )
    if ( $?VERBOSE ) then
        echo "  target $t"
    endif
    @ count = $count + 1
end

set i = 0
while ( $i < $jobs )
    @ i++
    if ( $i > 4 && $?LIMITED ) break
end

set host = `hostname -s`
set today = "`date +%Y-%m-%d`"
set ext = $0:e
echo issue#42 done  # trailing comment
set base = ${prefix}:t

switch ( $host )
case build*:
    echo "on a build host"
    breaksw
case "dev-[0-9]*":
    setenv CFLAGS "-O0 -g"
    breaksw
default:
    echo unknown host \$host
    breaksw
endsw

if ( $today =~ *-01 ) then
    echo "monthly cleanup" >>& $BUILD_ROOT/log.txt
endif

cat > $BUILD_ROOT/settings.txt << EOF
prefix=$prefix
jobs=$jobs
EOF

cat << 'RAW'
No $substitution here.
RAW

make -j $jobs |& tee build.log
set status_copy = $status
if ( $status_copy != 0 ) goto cleanup
source ~/.tcshrc.local
echo "done at" \
    `date`
exit 0

cleanup:
    rm -f $BUILD_ROOT/lock $<
    echo "interrupted"
    exit 2
