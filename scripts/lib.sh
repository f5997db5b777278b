# shellcheck shell=sh
# The start the scripts share, sourced by a script one folder below the
# root (scripts/, .ci/) before it reads any path:
#
#   . "$(dirname "$0")/lib.sh"
#
# It moves to the root, puts rustup's cargo on PATH where no cargo is
# (a shell that has not read rustup's profile), sets $jobs to the number of
# cores and defines install_packages.

cd "$(dirname "$0")/.." || exit 2
if ! command -v cargo >/dev/null 2>&1 && [ -f "$HOME/.cargo/env" ]; then
    . "$HOME/.cargo/env"
fi
# shellcheck disable=SC2034 # for the scripts that source this
jobs=$(nproc 2>/dev/null || echo 2)

# install_packages PACKAGE...: installs these Debian packages, fetching the
# package lists first, once per run; with no names it does nothing.
apt_updated=no
install_packages() {
    [ $# -gt 0 ] || return 0
    if [ "$apt_updated" = no ]; then
        apt-get update -qq
        apt_updated=yes
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
