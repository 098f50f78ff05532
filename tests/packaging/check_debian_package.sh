#!/usr/bin/env bash
# Usage: check_debian_package.sh BUILD_DIR VERSION
# Makes the Debian package of the build, unpacks it with dpkg-deb -x into a scratch folder and
# checks that it holds the programs, the desktop entry, the icon, the manual pages and the udev rule, that it
# depends on Qt, and that each program run from the scratch folder prints its version.
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log") || { cat "$scratch/cpack.log"; exit 1; }
package=$(ls "$scratch"/out/*.deb)
dpkg-deb -x "$package" "$scratch/root"

for file in usr/bin/kyt2-setip usr/bin/kytctl usr/bin/kytsim usr/bin/consolesim \
            usr/share/applications/kyt2-setip.desktop \
            usr/share/icons/hicolor/scalable/apps/kyt2-setip.svg \
            usr/share/man/man1/kyt2-setip.1.gz usr/share/man/man1/kytctl.1.gz usr/share/man/man1/kytsim.1.gz \
            usr/lib/udev/rules.d/60-kyt-usb-dmx.rules usr/share/man/man1/consolesim.1.gz; do
  [ -e "$scratch/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done

depends=$(dpkg-deb -f "$package" Depends)
case "$depends" in
  *libqt6widgets6*) ;;
  *) echo "the package does not depend on Qt Widgets: Depends: $depends"; exit 1 ;;
esac

for program in kyt2-setip kytctl kytsim consolesim; do
  printed=$(QT_QPA_PLATFORM=offscreen "$scratch/root/usr/bin/$program" --version)
  [ "$printed" = "$program $version" ] || { echo "$program --version printed: $printed"; exit 1; }
done
echo "package $(basename "$package") checked"
