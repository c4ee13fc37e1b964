#!/bin/bash
# Fails when a picture that a Markdown page of the tree shows (![text](path)) is missing, or
# is a file git ignores, which a fresh clone would lack.
# Usage: check_doc_pictures.sh SOURCE_DIR
root=${1:?usage: check_doc_pictures.sh SOURCE_DIR}
cd "$root" || exit 1
status=0 count=0
while IFS= read -r page; do
  dir=$(dirname "$page")
  while IFS= read -r link; do
    case $link in http://* | https://*) continue ;; esac
    path=$dir/$link
    count=$((count + 1))
    if [ ! -f "$path" ]; then
      echo "$page shows $link: no such file"
      status=1
    elif git rev-parse --git-dir >/dev/null 2>&1 && git check-ignore -q "$path"; then
      echo "$page shows $link, which .gitignore leaves out of the tree"
      status=1
    fi
  done < <(grep -o '!\[[^]]*\]([^)]*)' "$page" | sed 's/^.*](\([^)]*\))$/\1/')
done < <(find . -name '*.md' -not -path './build/*' -not -path './.git/*' | sort)
echo "$count pictures shown"
exit $status
