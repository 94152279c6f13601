# Sourced by the benchmarks that read a `vexa -f` file list.

# Prints "LIBRARY PATH" per file of a file list.
list_files() {
    local list=$1 lib=work dir line
    dir=$(dirname "$list")
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        line=$(echo "$line" | xargs)
        [ -z "$line" ] && continue
        if [[ $line == library\ * ]]; then lib=${line#library }; continue; fi
        [[ $line == /* ]] || line=$dir/$line
        echo "$lib $line"
    done < "$list"
}
