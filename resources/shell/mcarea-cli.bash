# Completion of mcarea-cli's options for bash (installed as
# share/bash-completion/completions/mcarea-cli, loaded on first use by bash-completion).
_mcarea_cli() {
  local cur prev words cword
  _init_completion -s || return

  case $prev in
    --picture)
      _filedir '@(png|ppm|pbm)'
      return
      ;;
    --threads)
      COMPREPLY=($(compgen -W "1 2 4 8 16 32 64 128 256" -- "$cur"))
      return
      ;;
    --trace)
      _filedir '@(csv|jsonl)'
      [[ -z $cur ]] && COMPREPLY+=(-)  # standard output
      return
      ;;
    --plot)
      _filedir '@(svg|png)'
      return
      ;;
    --picture-scale)
      COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8" -- "$cur"))
      return
      ;;
    --trace-density)
      COMPREPLY=($(compgen -W "3 10" -- "$cur"))
      return
      ;;
    --repeat)
      COMPREPLY=($(compgen -W "10 100 1000 10000" -- "$cur"))
      return
      ;;
    --seed | --separator)
      return  # a value of the user's own
      ;;
  esac

  local i
  for ((i = 1; i < cword; i++)); do
    [[ ${words[i]} == -- ]] && return  # only N follows
  done

  if [[ $cur == -* ]]; then
    local options="--seed --separator --picture --hits-in-colour --picture-scale --threads"
    options+=" --stats --json --trace --trace-density --repeat --plot --progress --no-progress"
    options+=" --help --version --"
    for ((i = 1; i < cword; i++)); do  # each option once
      options=${options//"${words[i]%%=*} "/}
    done
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  fi
} && complete -F _mcarea_cli mcarea-cli
