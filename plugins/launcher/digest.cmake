# Writes the SHA-256 of the file IN, as 64 hexadecimal digits, to the file OUT:
#   cmake -DIN=piece -DOUT=piece.sha256 -P digest.cmake
file(SHA256 "${IN}" digest)
file(WRITE "${OUT}" "${digest}")
