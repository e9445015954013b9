10 rem lowcase - every statement that names a line, in lower case
20 on error goto 300
30 restore 410 : read word$ : print "first word "; word$
40 for pass = 1 to 2
50   on pass gosub 200, 250
60 next pass
70 x = 1 / 0
80 if erl = 70 then print "erl was seventy"
90 if 70 = erl then print "and seventy it stays"
100 gosub 230
110 print "done" : end
200 print "pass one" : return
230 print "jumped into the middle" : return 110
250 if pass = 2 then print "pass two" else 200
260 return
300 if erl <> 70 then print "unexpected" : end
310 Restore 420 : Read word$ : print "second word "; word$
320 resume 80
400 rem the words
410 data goto, 100
420 data then, 200
