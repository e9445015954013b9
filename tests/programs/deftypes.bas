10 REM DEFTYPES - a name is single until a DEFINT that lists its letter runs
20 COUNT = 5 : TOTAL = 2.5
30 DEFINT C, T, X
40 COUNT = 7 : TOTAL = 3.5
50 PRINT "COUNT!"; COUNT!; "COUNT"; COUNT; "COUNT%"; COUNT%
60 PRINT "TOTAL!"; TOTAL!; "TOTAL"; TOTAL; "TOTAL%"; TOTAL%
70 END
