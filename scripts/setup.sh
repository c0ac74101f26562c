# Sourced by test.sh and run.sh: installs the packages the build needs and the locale the tests
# need. Run from the repository's top folder.

vd_sudo=""; [ "$(id -u)" -eq 0 ] || vd_sudo="sudo"

vd_install_packages() {
  local packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14 locales libbenchmark-dev
                  libsqlite3-dev libssl-dev libgtest-dev nlohmann-json3-dev openssl
                  qt6-base-dev qt6-tools-dev qt6-svg-dev qt6-documentation-tools libgl-dev)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    $vd_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $vd_sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# A decimal-comma locale, for the test that the information report keeps its decimal point.
vd_install_locale() {
  if ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
    $vd_sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
    $vd_sudo localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8 || true
    locale -a | grep -qx 'de_DE.utf8' || { echo "test.sh: could not make the de_DE.UTF-8 locale" >&2; exit 1; }
  fi
}

# Configures and builds build/ (g++).
vd_build_plain() {
  cmake -S . -B build -G Ninja
  cmake --build build -j "$(nproc)"
}
