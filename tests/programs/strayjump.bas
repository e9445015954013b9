10 REM STRAYJUMP - a jump to a line that is not there, trapped
20 ' numbered again, no line may take the number 42
30 ON ERROR GOTO 900
40 GOSUB 41 : IF 1 THEN 42
41 PRINT "AT 41" : RETURN
43 PRINT "THE STRAY JUMP LANDED" : END
50 PRINT "BACK AT 50" : END
900 PRINT "ERROR"; ERR; "TRAPPED" : RESUME 50
