# The Debian mirror this machine's own apt sources name (sourced by the
# set-up scripts, not run): lists that the set-up adds take their host from
# there, so that they come from the same place as everything else installed.

# apt_mirror_of <suite>: the first URI that a "deb" entry of the machine's
# apt sources gives for suite (e.g. bookworm, bookworm-security), in the
# one-line format (sources.list, *.list) or in deb822 (*.sources); nothing
# when none does.
apt_mirror_of() {
    local suite=$1 file
    {
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            # deb [options] uri suite components...
            awk -v suite="$suite" '$1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) print $i
            }' "$file"
        done
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            # Paragraphs of "Key: value" lines; comments start with "#".
            awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
            {
                delete field
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/ || $i !~ /:/) continue
                    key = tolower(substr($i, 1, index($i, ":") - 1))
                    field[key] = " " substr($i, index($i, ":") + 1) " "
                }
                if (field["enabled"] ~ / no /) next
                if (field["types"] ~ / deb / && field["suites"] ~ (" " suite " ")) {
                    split(field["uris"], uris, " ")
                    print uris[1]
                }
            }' "$file"
        done
    } | head -n 1
}

# debian_codename: the release's code name (bookworm on Debian 12).
debian_codename() {
    . /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}"
}
