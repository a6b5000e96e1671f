#!/bin/sh
# Builds the Debian package build-deb/tovran_VERSION_ARCH.deb from a staged tree, without
# debhelper: the door and bbsfixture built Release with Debian's hardening flags and
# stripped, installed by `make install` below /usr, then the package's own files (copyright,
# changelog, the logrotate file, the maintainer scripts) and its control data.
# The version is the one `tovran --version` names. Prints the package's path last.
set -eu
cd "$(dirname "$0")/.."
umask 022
out=build-deb
stage=$out/stage
jobs=${JOBS:-2}
generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
if [ ! -f $out/CMakeCache.txt ]; then
  # shellcheck disable=SC2086
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B $out $generator -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build $out -j "$jobs" --target tovran bbsfixture

version=$($out/tovran --version | sed -n '1s/^tovran \([^ ]*\) .*/\1/p')
case "$version" in
  [0-9]*) ;;
  *) echo "make_deb.sh: no version in tovran --version" >&2; exit 1 ;;
esac
if ! head -n 1 packaging/changelog | grep -q "^tovran ($version) "; then
  echo "make_deb.sh: packaging/changelog does not begin with version $version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

rm -rf $stage
make --no-print-directory install DESTDIR="$PWD/$stage" PREFIX=/usr BUILD_DIR=$out \
  PACKAGE=yes JOBS="$jobs" >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  $stage/usr/bin/tovran $stage/usr/bin/bbsfixture
gzip -9n $stage/usr/share/man/man1/tovran.1 $stage/usr/share/man/man1/bbsfixture.1
install -m 644 packaging/copyright $stage/usr/share/doc/tovran/copyright
gzip -9n <packaging/changelog >$stage/usr/share/doc/tovran/changelog.gz
chmod 644 $stage/usr/share/doc/tovran/changelog.gz
install -D -m 644 packaging/logrotate $stage/etc/logrotate.d/tovran

install -d $stage/DEBIAN
install -m 755 packaging/postinst $stage/DEBIAN/postinst
install -m 755 packaging/postrm $stage/DEBIAN/postrm
echo /etc/logrotate.d/tovran >$stage/DEBIAN/conffiles
(cd $stage && find usr -type f | LC_ALL=C sort | xargs md5sum) >$stage/DEBIAN/md5sums
chmod 644 $stage/DEBIAN/conffiles $stage/DEBIAN/md5sums

# The libraries' packages, as dpkg-shlibdeps reads them from the binaries; it wants to stand
# in a source tree with a control file.
rm -rf $out/shlibs
mkdir -p $out/shlibs/debian
printf 'Source: tovran\n\nPackage: tovran\nArchitecture: any\n' >$out/shlibs/debian/control
depends=$(cd $out/shlibs &&
  dpkg-shlibdeps -O ../stage/usr/bin/tovran ../stage/usr/bin/bbsfixture |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN $stage | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" packaging/control.in >$stage/DEBIAN/control
chmod 644 $stage/DEBIAN/control

# The files' times are the changelog's, so that the same tree gives the same package.
SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s)
export SOURCE_DATE_EPOCH
find $stage -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
deb=$out/tovran_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build $stage "$deb" >/dev/null
echo "$deb"
