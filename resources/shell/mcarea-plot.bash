# Completion of mcarea-plot's options for bash (installed as
# share/bash-completion/completions/mcarea-plot, loaded on first use by bash-completion).
_mcarea_plot() {
  local cur prev words cword
  _init_completion -s || return

  case $prev in
    --size)
      COMPREPLY=($(compgen -W "640x480 800x600 960x540 1024x768 1280x720 1920x1080" -- "$cur"))
      return
      ;;
    --scale)
      COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8" -- "$cur"))
      return
      ;;
    --title | --points)
      return  # a value of the user's own
      ;;
  esac

  local i files=0 ended=0
  for ((i = 1; i < cword; i++)); do
    if ((ended)) || [[ ${words[i]} != -?* ]]; then
      ((files++))
    elif [[ ${words[i]} == -- ]]; then
      ended=1
    elif [[ ${words[i]} == --@(title|size|scale|points) ]]; then
      ((i++))  # its value
    fi
  done

  if ((!ended)) && [[ $cur == -* ]]; then
    local options="--histogram --title --size --scale --points --help --version --"
    for ((i = 1; i < cword; i++)); do  # each option once
      options=${options//"${words[i]%%=*} "/}
    done
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif ((files == 0)); then
    _filedir '@(csv|jsonl|txt)'  # INPUT: a trace or estimates
    [[ -z $cur ]] && COMPREPLY+=(-)  # standard input
  elif ((files == 1)); then
    _filedir '@(svg|png)'  # OUTPUT
  fi
} && complete -F _mcarea_plot mcarea-plot
