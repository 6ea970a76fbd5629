# Shared by the scripts of this folder. They run from the project's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE...: installs the Debian packages that are missing.
need() {
    command -v dpkg-query >/dev/null || return 0
    local missing=() package
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing ${missing[*]}" >&2
    local as_root=()
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# need_architecture ARCH: lets Debian install packages of another architecture (ARCH), such as 32-bit Wine.
need_architecture() {
    command -v dpkg >/dev/null || return 0
    [[ $1 == "$(dpkg --print-architecture)" ]] || dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    echo "Adding the architecture $1" >&2
    local as_root=()
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" dpkg --add-architecture "$1"
}

need_compiler() { need g++ cmake ninja-build; }
