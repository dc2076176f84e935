# Turns a binary file into a C++ source defining <NAME>[] and <NAME>Size. cmake -DIN= -DOUT= -DNAME= -P this
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" chars)
math(EXPR bytes "${chars} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" body "${body}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\nextern const unsigned char ${NAME}[];\nextern const unsigned int ${NAME}Size;\nconst unsigned char ${NAME}[] = {\n${body}\n};\nconst unsigned int ${NAME}Size = ${bytes};\n")
