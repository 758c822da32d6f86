# SPDX-License-Identifier: MIT
# Recipe for the report tools on the data logger images.
SUMMARY = "Command-line tools that turn ledgers into quarterly reports"
DESCRIPTION = "Report tools read plain-text ledgers and write summaries \
as HTML, CSV or PDF."
HOMEPAGE = "https://reports.example.org/"
SECTION = "utils"
LICENSE = "MIT & BSD-3-Clause"
LIC_FILES_CHKSUM = "file://LICENSE;md5=0835ade698e0bcf8506ecda2f7b4f302"

SRC_URI = "git://git.example.org/reports/report-tools.git;protocol=https;branch=main \
           file://0001-fix-locale-fallback.patch \
           file://report-tools.service \
           "
SRCREV = "4f2c9e1d7b8a6c5e4f3a2b1c0d9e8f7a6b5c4d3e"
PV = "2.4.1+git${SRCPV}"
S = "${WORKDIR}/git"

inherit setuptools3 systemd pkgconfig
require report-tools-common.inc
include conf/distro/include/security_flags.inc

DEPENDS += "python3-setuptools-native zlib"
RDEPENDS:${PN} = "python3-core python3-jinja2 python3-dateutil"
RDEPENDS:${PN}:append:class-target = " gnuplot"
RRECOMMENDS:${PN} ?= "report-tools-doc"
PACKAGECONFIG ??= "fastparse"
PACKAGECONFIG[fastparse] = "--enable-fastparse,--disable-fastparse,libfast-ledger"
EXTRA_OECONF:append = " --with-locale-dir=${datadir}/locale"
CFLAGS:prepend = "-O2 "
CFLAGS =. "-pipe "
LDFLAGS .= " -Wl,--as-needed"
INSANE_SKIP:${PN} =+ "ldflags"
SYSTEMD_SERVICE:${PN} = "report-tools.service"
SYSTEMD_AUTO_ENABLE := "disable"
BUILD_YEAR = "${@time.strftime('%Y', time.gmtime())}"
IS_ARM = "${@bb.utils.contains('TUNE_FEATURES', 'arm', 'yes', 'no', d)}"
do_configure[noexec] = "1"
do_install[depends] += "virtual/fakeroot-native:do_populate_sysroot"
export REPORTS_NO_NETWORK = "1"
unset DISTUTILS_BUILD_ARGS

do_compile:prepend() {
    # generate the version module before building
    echo "VERSION = '${PV}'" > ${S}/src/reports/_version.py
}

do_install:append() {
    install -d ${D}${systemd_system_unitdir}
    install -m 0644 ${WORKDIR}/report-tools.service ${D}${systemd_system_unitdir}/
    if [ "${IS_ARM}" = "yes" ]; then
        rm -f ${D}${bindir}/report-bench
    fi
    for tool in summary export; do
        ln -sf report-$tool ${D}${bindir}/rt-$tool
    done
}

fakeroot do_fix_permissions() {
    chown -R root:root ${D}${datadir}/report-tools
}

python do_check_ledgers() {
    import os
    path = d.expand("${S}/tests/ledgers")
    count = len([f for f in os.listdir(path) if f.endswith(".ledger")])
    bb.note("found %d sample ledgers" % count)
}

python () {
    if d.getVar('PACKAGECONFIG').find('fastparse') != -1:
        d.appendVar('DEPENDS', ' libfast-ledger')
}

def report_tools_features(d):
    features = ['csv', 'html']
    if bb.utils.contains('DISTRO_FEATURES', 'x11', True, False, d):
        features.append('pdf')
    return ' '.join(features)

REPORT_FEATURES = "${@report_tools_features(d)}"

addtask check_ledgers after do_compile before do_install
addtask fix_permissions after do_install before do_package
deltask do_build_docs
EXPORT_FUNCTIONS do_compile
BBCLASSEXTEND = "native nativesdk"
# TODO: drop the patch once upstream takes it
