10 REM EXPONENTS - a blank between a mantissa and its sign ends the number
20 ' 1E - 2 is one minus two, 1E-2 one hundredth
30 PRINT 1E - 2; 1D + 2; .5E - 1; 2.E  -  1
40 PRINT 1E-2; 1E- 2; 1D+ 2; 1 E - 2
50 RATE = 4 : X1E = 10
60 PRINT RATE - 1; X1E - 2; &H1E - 2; 1E2 - 2
70 TOTAL = 3E - 1 * 2 : PRINT "TOTAL"; TOTAL
80 IF 1E - 1 = 0 THEN PRINT "ZERO" ELSE PRINT "NOT ZERO"
90 END
