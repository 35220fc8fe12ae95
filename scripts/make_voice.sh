#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Records the German voice of the announcement with espeak-ng and sox: the greeting
# "Kerbelin.wav", "Und.wav", and one file per letter A-Z, Ä, Ö, Ü, ß and digit 0-9, each with
# its silence trimmed and its loudness normalised. Usage: make_voice.sh OUTPUT_FOLDER
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# espeak-ng opens a sound server connection even when it only writes a file: a home, a runtime
# folder and a server address of its own, so that nothing (a PulseAudio runtime link under
# ~/.config/pulse, a spawned server) is left in the user's.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

# say FILE TEXT: speaks TEXT in German into OUTPUT_FOLDER/FILE.
say() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER="unix:$work/runtime/no-sound-server" \
    espeak-ng -v de -s 150 -w "$work/raw.wav" "$2"
  # Trim the silence at both ends, normalise to -1 dBFS, mono 22050 Hz 16 bit.
  sox "$work/raw.wav" -r 22050 -c 1 -b 16 "$work/trimmed.wav" \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse norm -1
  mv "$work/trimmed.wav" "$out/$1"
}

say Kerbelin.wav "Herzlichen Glückwunsch zum Geburtstag"
say Und.wav "und"
for letter in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z Ä Ö Ü; do
  say "$letter.wav" "$letter"
done
say ß.wav "Eszett"
for digit in 0 1 2 3 4 5 6 7 8 9; do
  say "$digit.wav" "$digit"
done
