0 REM STORED - the forms the interpreter stores otherwise than written, and the lines LOAD takes
20 ' a comment line, then comments and ELSE in every place
30 PRINT "A" ' after a statement
40 PRINT "B"' without a blank:' twice
50 PRINT:'after a colon
60 IF X THEN 70 ELSE 80
70 IF X THEN PRINT 1 ELSE PRINT 2:PRINT 3
80 IF X THEN 90:ELSE 100
90 IF X GOTO 100 ELSE IF Y GOTO 110 ELSE 120
100 ELSE 110
110 IF X THEN 120 ELSE 'a comment after ELSE
120 IF A$="ELSE" THEN ELSE PRINT "ELSE":REM ELSE
130 WHILE X<10:X=X+1:WEND:While y:wend
140 ?"ask";:? A,B:PRINT?
150 REM a comment holds PRINT, "quotes, ' and ELSE as written: GOTO 10
160 REM$:REM(1):A=1:REM
170 DATA abc, 12, PRINT, "a:b", 1.50, &hff:READ A$
180 DATA   spaced  ,lower case,"ELSE":PRINT "after DATA"
190 data x"y:z
200 DATA ' not a comment, ELSE not a keyword
210 PRINT "bytes above 127: éè€ÿ°" ' and in a comment: šÇ
220 REM ‚ƒ DATA þý
230 DATA été,  ¡
240 A=é+1:BC=2:DE=3:F	G=4
250 PRINT "tab	here"	:	REM	tabs
260 goto 270:gosub 280:return:restore 290:run 300
270 on x goto 280,290,300:on y gosub 280, 290 ,300:on error goto 0
280 resume next:resume 290:resume 0:erl=300
290 list 10-20:llist ,30:delete 40-:edit 50:auto 60,10:renum 100,,10
300 IF ERL=310 OR ERL<>320 AND ERL>=330 THEN 340
310 GOTO 65529:GOTO 65530:GOTO 99999:GOTO 10 20:GOTO 10.5:GOTO .
320 X=ERL:Y=ERR:PRINT ERL;ERR
65529 REM the last line a program may have
  330 REM a line number after blanks
	340 REM a line number after a tab
3 50 REM blanks among the digits of the line number
360    REM blanks kept after the first
370	REM a tab after the number
380REM no blank
0390 REM a leading zero
400 REM line 400 as first typed
400 REM line 400 typed again replaces it
410 REM removed by the bare number below
410
25 REM a line typed out of order goes to its place

   
420 PRINT "an unterminated string
430 A$="":B$="""":C$="'":D$="REM"
